#include "platform/new_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(NewFile, EntryExistsForFilesAndFoldersOnly) {
    TempDir dir;
    dir.write("file.png", {1});
    fs::create_directory(dir.path() / "folder.png");
    EXPECT_TRUE(platform::entryExists((dir.path() / "file.png").string()));
    EXPECT_TRUE(platform::entryExists((dir.path() / "folder.png").string()));
    EXPECT_FALSE(platform::entryExists((dir.path() / "missing.png").string()));
    EXPECT_FALSE(platform::entryExists((dir.path() / "missing" / "below.png").string()));
}

TEST(NewFile, MovesOnlyOntoAFreeName) {
    struct Case {
        const char* what;
        bool fileThere, folderThere;
    };
    for (const Case& c : {Case{"free", false, false}, Case{"a file there", true, false},
                          Case{"a folder there", false, true}}) {
        TempDir dir;
        const fs::path from = dir.path() / "new.tmp", to = dir.path() / "new.png";
        dir.write("new.tmp", {'n', 'e', 'w'});
        if (c.fileThere) dir.write("new.png", {'o', 'l', 'd'});
        if (c.folderThere) fs::create_directory(to);

        const bool moved = platform::moveWithoutReplacing(from.string(), to.string());
        const bool free = !c.fileThere && !c.folderThere;
        EXPECT_EQ(moved, free) << c.what;
        EXPECT_EQ(fs::exists(from), !free) << c.what;
        if (free) {
            EXPECT_EQ(contents(to), "new") << c.what;
        }
        if (c.fileThere) {
            EXPECT_EQ(contents(to), "old") << c.what;
        }
        if (c.folderThere) {
            EXPECT_TRUE(fs::is_directory(to)) << c.what;
        }
    }
    TempDir dir;
    EXPECT_FALSE(platform::moveWithoutReplacing((dir.path() / "none.tmp").string(), (dir.path() / "x.png").string()));
    EXPECT_FALSE(fs::exists(dir.path() / "x.png"));
}

}  // namespace
