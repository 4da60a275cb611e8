// A folder read a few entries at a time, with stamps; and whether a folder
// changed, asked without waiting.
#include "platform/folder_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "platform/file_stamp.h"
#include "platform/folder_changes.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace std::chrono_literals;

TEST(FolderScan, ReadsInStepsTheMatchingEntriesWithTheirStamps) {
    TempDir dir;
    for (int i = 0; i < 100; ++i) {
        const std::string number = std::to_string(i);
        dir.write(std::string("m").append(number).append(".3DS"), writers::Bytes(std::size_t(i), 7));
        dir.write(std::string("n").append(number).append(".txt"), {1});
    }
    dir.write("paint.bmp", {1, 2, 3});
    dir.write("x.3dsx", {1});
    std::filesystem::create_directory(dir.path() / "d.3ds");

    platform::FolderScan scan(dir.path().string());
    std::vector<platform::StampedEntry> found;
    int steps = 0;
    while (scan.next(16, {".3ds", ".bmp"}, found)) ++steps;
    EXPECT_GE(steps, 200 / 16);  // 16 entries a step, matching or not
    EXPECT_FALSE(scan.next(16, {".3ds"}, found));  // stays at its end

    std::sort(found.begin(), found.end(), [](auto& a, auto& b) { return a.name < b.name; });
    ASSERT_EQ(found.size(), 102u);
    EXPECT_EQ(found[0].name, "d.3ds");
    EXPECT_TRUE(found[0].isDirectory);
    for (const platform::StampedEntry& entry : found) {
        if (entry.isDirectory) continue;
        EXPECT_EQ(platform::fileStamp((dir.path() / entry.name).string()), entry.stamp) << entry.name;
    }
    EXPECT_EQ(found.back().name, "paint.bmp");
    EXPECT_EQ(found.back().stamp.size, 3u);
}

TEST(FolderScan, AFolderThatCannotBeReadHasNoEntries) {
    TempDir dir;
    platform::FolderScan scan((dir.path() / "missing").string());
    std::vector<platform::StampedEntry> found;
    EXPECT_FALSE(scan.next(16, {".3ds"}, found));
    EXPECT_TRUE(found.empty());
}

// Where the system reports changes, each kind of change is reported once;
// where it cannot, every ask says yes. Either way no change is missed.
TEST(FolderChanges, ReportsEachChangeOnce) {
    TempDir dir;
    dir.write("a.3ds", {1});
    platform::FolderChanges changes(dir.path().string());
    const bool reports = !changes.changedSinceLastAsked();
    const auto path = dir.path() / "a.3ds";
    struct Row {
        const char* what;
        std::function<void()> change;
    };
    const std::vector<Row> rows = {
        {"written", [&] { dir.write("a.3ds", {1, 2}); }},
        {"time set", [&] { std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + 1s); }},
        {"added", [&] { dir.write("b.3ds", {1}); }},
        {"renamed", [&] { std::filesystem::rename(dir.path() / "b.3ds", dir.path() / "c.3ds"); }},
        {"removed", [&] { std::filesystem::remove(dir.path() / "c.3ds"); }},
    };
    for (const Row& row : rows) {
        row.change();
        // Reported changes may arrive a moment after the call that made them.
        bool seen = false;
        for (int i = 0; i < 200 && !seen; ++i) {
            seen = changes.changedSinceLastAsked();
            if (!seen) std::this_thread::sleep_for(5ms);
        }
        EXPECT_TRUE(seen) << row.what;
        if (reports) {
            EXPECT_FALSE(changes.changedSinceLastAsked()) << row.what;
        }
    }
#ifndef _WIN32
    // Wine does not report the folder itself going: the watch's reading now
    // and then covers that there.
    std::filesystem::remove_all(dir.path());
    EXPECT_TRUE(changes.changedSinceLastAsked());
    EXPECT_TRUE(changes.changedSinceLastAsked()) << "a folder gone cannot be watched: every ask says yes";
#endif
}

}  // namespace
