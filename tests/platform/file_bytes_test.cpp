#include "platform/file_bytes.h"
#include "platform/file_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <ostream>

#include "tests/platform/special_entries.h"
#include "tests/platform/short_file.h"
#include "tests/support/temp_dir.h"

namespace platform {

// Failure messages name the status rather than showing its bytes.
void PrintTo(FileBytes::Status status, std::ostream* out) {
    constexpr const char* kNames[] = {"Read", "OpenFailed", "Empty", "ReadFailed"};
    *out << kNames[static_cast<int>(status)];
}

}  // namespace platform

namespace {

using Status = platform::FileBytes::Status;

TEST(FileBytes, ReadsTheWholeFile) {
    TempDir dir;
    const std::string path = dir.write("image.bmp", {'B', 'M', 0, 255});
    platform::FileBytes file(path);
    ASSERT_EQ(file.status(), Status::Read);
    ASSERT_EQ(file.size(), 4u);
    EXPECT_EQ(file.data()[0], 'B');
    EXPECT_EQ(file.data()[3], 255);
}

TEST(FileBytes, OpensANameWrittenTheWindowsWayInAnyCase) {
    TempDir dir;
    dir.write("Data/Maps/Wood.bmp", {'B', 'M'});
    ScopedCurrentDirectory here(dir.path());
    platform::FileBytes file("data\\MAPS\\wood.BMP");
    ASSERT_EQ(file.status(), Status::Read);
    EXPECT_EQ(file.size(), 2u);
}

TEST(FileBytes, TellsTheFailuresApart) {
    TempDir dir;
    dir.write("empty.tga", {});
    std::filesystem::create_directory(dir.path() / "folder.tga");
    const struct {
        std::string path;
        Status status;
    } cases[] = {
        {(dir.path() / "missing.tga").string(), Status::OpenFailed},
        {(dir.path() / "folder.tga").string(), Status::OpenFailed},
        {(dir.path() / "empty.tga").string(), Status::Empty},
    };
    for (const auto& c : cases) {
        platform::FileBytes file(c.path);
        EXPECT_EQ(file.status(), c.status) << c.path;
        EXPECT_EQ(file.data(), nullptr) << c.path;
        EXPECT_EQ(file.size(), 0u) << c.path;
        platform::FileWindow window(c.path);
        EXPECT_EQ(window.status(), c.status) << c.path << " read a window at a time";
        EXPECT_EQ(window.size(), 0u) << c.path;
        EXPECT_TRUE(window.bytes(0, 1).empty()) << c.path;
    }
}

// Opening a named pipe the ordinary way waits for a writer, for ever when
// none comes: each open gets a few seconds, then is released and fails.
TEST(FileBytes, RefusesAtOnceWhatIsNotAFileOnDisk) {
    TempDir dir;
    const SpecialEntries special(dir.path());
    ASSERT_FALSE(special.entries().empty());
    for (const SpecialEntry& entry : special.entries()) {
        struct Seen {
            Status status;
            const unsigned char* data;
            std::size_t size;
        };
        auto opening = std::async(std::launch::async, [&entry] {
            const platform::FileBytes file(entry.path);
            const platform::FileWindow window(entry.path);
            EXPECT_EQ(window.status(), Status::OpenFailed) << entry.what << " read a window at a time";
            return Seen{file.status(), file.data(), file.size()};
        });
        if (opening.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
            ADD_FAILURE() << entry.what << ": the open did not return";
            special.release(entry);
        }
        const Seen seen = opening.get();
        EXPECT_EQ(seen.status, Status::OpenFailed) << entry.what;
        EXPECT_EQ(seen.data, nullptr) << entry.what;
        EXPECT_EQ(seen.size, 0u) << entry.what;
    }
}

// What was read stays as it was read, whatever happens to the file after:
// cut to nothing (as a program saving in place does first), then written
// again with other bytes.
TEST(FileBytes, KeepsTheBytesReadWhenTheFileIsCutAfterwards) {
    TempDir dir;
    writers::Bytes bytes(5 * 65536 + 123);  // whole pages of every usual size, and a part page
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i * 7 + i / 251);
    const std::string path = dir.write("large.3ds", bytes);
    platform::FileBytes file(path);
    ASSERT_EQ(file.status(), Status::Read);
    ASSERT_EQ(file.size(), bytes.size());
    std::filesystem::resize_file(path, 0);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), file.data())) << "cut to nothing";
    dir.write("large.3ds", writers::Bytes(100, 'x'));
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), file.data())) << "written again";
}

// A window at a time: any run of bytes asked for comes back as the file
// holds it, across the windows' edges, back to where a window was before,
// longer than a window, and cut short at the file's end.
TEST(FileWindow, GivesEveryRunOfBytesAsTheFileHoldsIt) {
    TempDir dir;
    constexpr std::size_t kWindow = platform::FileWindow::kWindowBytes;
    writers::Bytes bytes(2 * kWindow + 12345);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i * 7 + i / 251);
    const std::string path = dir.write("large.3ds", bytes);
    const std::size_t n = bytes.size();
    platform::FileWindow file(path);
    ASSERT_EQ(file.status(), Status::Read);
    ASSERT_EQ(file.size(), n);
    const struct {
        std::size_t from, count, expected;
    } runs[] = {{0, 6, 6},         {kWindow - 3, 10, 10},  {5, 100, 100},          {kWindow + 1, kWindow + 100, kWindow + 100},
                {n - 4, 4, 4},     {n - 4, 100, 4},        {n, 1, 0},              {n + 10, 1, 0},
                {0, 3 * kWindow, n}, {kWindow, 0, 0}};
    for (const auto& run : runs) {
        const std::span<const unsigned char> got = file.bytes(run.from, run.count);
        ASSERT_EQ(got.size(), run.expected) << run.from << " + " << run.count;
        EXPECT_TRUE(std::equal(got.begin(), got.end(), bytes.begin() + static_cast<std::ptrdiff_t>(run.from)))
            << run.from << " + " << run.count;
    }
}

// Cut after its size was taken, a file gives what it still holds: the
// window read at opening as it was, bytes past the new end none.
TEST(FileWindow, AFileCutWhileReadEndsWhereItNowEnds) {
    TempDir dir;
    constexpr std::size_t kWindow = platform::FileWindow::kWindowBytes;
    writers::Bytes bytes(3 * kWindow);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i / 3);
    const std::string path = dir.write("large.3ds", bytes);
    platform::FileWindow file(path);
    ASSERT_EQ(file.status(), Status::Read);
    std::filesystem::resize_file(path, kWindow + 1000);
    const std::span<const unsigned char> first = file.bytes(10, 20);
    EXPECT_TRUE(std::equal(first.begin(), first.end(), bytes.begin() + 10));
    EXPECT_EQ(file.bytes(kWindow, 5000).size(), 1000u);
    EXPECT_TRUE(file.bytes(2 * kWindow, 10).empty());
    EXPECT_EQ(file.size(), 3 * kWindow);  // as taken at opening
}

TEST(FileBytes, ReadsNoMoreThanItIsAsked) {
    TempDir dir;
    const writers::Bytes bytes = {0x4D, 0x4D, 9, 0, 0, 0, 1, 2, 3};
    const std::string path = dir.write("model.3ds", bytes);
    const struct {
        std::size_t most;
        Status status;
        std::size_t size;
    } cases[] = {{0, Status::Empty, 0}, {1, Status::Read, 1}, {6, Status::Read, 6}, {9, Status::Read, 9},
                 {1000, Status::Read, 9}};
    for (const auto& c : cases) {
        platform::FileBytes file(path, c.most);
        EXPECT_EQ(file.status(), c.status) << c.most;
        ASSERT_EQ(file.size(), c.size) << c.most;
        if (c.size > 0) {
            EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + c.size, file.data())) << c.most;
        }
    }
}

// The bytes there are, not the size the file claims: the size of a file
// being cut is stale by the time it is read.
TEST(FileBytes, AFileHoldingLessThanItsSizeGivesWhatItHolds) {
    ShortFile shortFile;
    if (shortFile.path().empty()) GTEST_SKIP() << "no such file on this system";
    std::ifstream stream(shortFile.path(), std::ios::binary);
    const std::string held{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    ASSERT_GT(held.size(), 0u);
    ASSERT_LT(held.size(), std::filesystem::file_size(shortFile.path()));
    platform::FileBytes file(shortFile.path());
    EXPECT_EQ(file.status(), Status::Read);
    ASSERT_EQ(file.size(), held.size());
    EXPECT_TRUE(std::equal(held.begin(), held.end(), file.data()));
}

}  // namespace
