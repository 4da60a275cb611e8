/*
 * Checks that searchFolder picks entries by how their names end and passes them on untouched. One
 * test looks at which entries come back, one at their order and one at a folder that does not
 * exist. Each builds its own temporary folder, so none depends on another.
 */
#include "platform/folder_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/text.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(FolderSearch, ReportsModelFilesInAnyCaseAndFlagsDirectories) {
    TempDir dir;
    dir.write("a.3ds", {1});
    dir.write("LAND.3DS", {1});
    dir.write("Mixed.3Ds", {1});
    // From here to the bare 3ds, nothing may be reported: the extension has to end the name, dot
    // included.
    dir.write("notes.txt", {1});
    dir.write("x.3ds.bak", {1});
    dir.write("x.3dsx", {1});
    dir.write("3ds", {1});
    std::filesystem::create_directory(dir.path() / "d.3ds");

    auto entries = platform::searchFolder(dir.path().string(), ".3ds");
    // Sorted only to compare with a fixed list; capitals sort before small letters, so LAND.3DS
    // precedes a.3ds.
    std::sort(entries.begin(), entries.end(), [](auto& a, auto& b) { return a.name < b.name; });

    // Stops on a wrong count, since the loop below indexes the four expected rows by position.
    ASSERT_EQ(entries.size(), 4u);
    const std::pair<const char*, bool> expected[] = {
        {"LAND.3DS", false}, {"Mixed.3Ds", false}, {"a.3ds", false}, {"d.3ds", true}};
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].name, expected[i].first);
        EXPECT_EQ(entries[i].isDirectory, expected[i].second) << entries[i].name;
    }
}

// The caller loads in the order given and the model list depends on it, so
// the search must hand the entries on as the system lists them, unsorted.
TEST(FolderSearch, KeepsTheOrderTheSystemReports) {
    TempDir dir;
    for (const char* name : {"m.3ds", "B.3DS", "z.3ds", "a.3ds", "Q.3ds", "c.txt", "k.3ds", "e.3Ds"}) dir.write(name, {1});
    std::filesystem::create_directory(dir.path() / "d.3ds");

    std::vector<std::string> listed;
    // The iterator's own order is the yardstick, so the folder must not change between the two
    // listings.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        const std::string name = entry.path().filename().string();
        if (platform::endsWithIgnoringCase(name, ".3ds")) listed.push_back(name);
    }
    std::vector<std::string> searched;
    for (const auto& entry : platform::searchFolder(dir.path().string(), ".3ds")) searched.push_back(entry.name);
    EXPECT_EQ(searched, listed);
}

TEST(FolderSearch, MissingFolderGivesNothing) {
    TempDir dir;
    EXPECT_TRUE(platform::searchFolder((dir.path() / "data").string(), ".3ds").empty());
}

}  // namespace
