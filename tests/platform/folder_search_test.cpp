#include "platform/folder_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "tests/support/temp_dir.h"

namespace {

TEST(FolderSearch, ReportsModelFilesInAnyCaseAndFlagsDirectories) {
    TempDir dir;
    dir.write("a.3ds", {1});
    dir.write("LAND.3DS", {1});
    dir.write("Mixed.3Ds", {1});
    dir.write("notes.txt", {1});
    dir.write("x.3ds.bak", {1});
    dir.write("3ds", {1});
    std::filesystem::create_directory(dir.path() / "d.3ds");

    auto entries = platform::searchFolder(dir.path().string(), ".3ds");
    std::sort(entries.begin(), entries.end(), [](auto& a, auto& b) { return a.name < b.name; });

    ASSERT_EQ(entries.size(), 4u);
    const std::pair<const char*, bool> expected[] = {
        {"LAND.3DS", false}, {"Mixed.3Ds", false}, {"a.3ds", false}, {"d.3ds", true}};
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].name, expected[i].first);
        EXPECT_EQ(entries[i].isDirectory, expected[i].second) << entries[i].name;
    }
}

TEST(FolderSearch, MissingFolderGivesNothing) {
    TempDir dir;
    EXPECT_TRUE(platform::searchFolder((dir.path() / "data").string(), ".3ds").empty());
}

}  // namespace
