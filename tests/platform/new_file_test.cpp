/*
 * Checks the calls that let a program write a file without destroying one already there. entryAt
 * tells whether a name is taken, createNewFile opens a file only at a free name, and
 * moveWithoutReplacing renames only onto a free name. The last two go through the same three
 * situations: name free, held by a file, held by a folder. Both the result returned and what is
 * left on disk are checked, as a refusal that had already damaged the old file would otherwise
 * pass.
 */
#include "platform/new_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>

#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, which fails the comparisons with "new"
// and "old" instead of throwing. Binary mode keeps the bytes as they are on disk.
std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A missing parent folder still means None, since nothing can be below it. Unknown is for a check
// that gave no answer, so that a caller does not take the name for free.
TEST(NewFile, EntryAtTellsNothingFromACheckThatFailed) {
    using platform::Entry;
    TempDir dir;
    dir.write("file.png", {1});
    fs::create_directory(dir.path() / "folder.png");
    const std::string tooLong(300, 'n');  // longer than any system takes for one name
    const struct {
        fs::path path;
        Entry expected;
    } cases[] = {
        {dir.path() / "file.png", Entry::Some},
        {dir.path() / "folder.png", Entry::Some},
        {dir.path() / "missing.png", Entry::None},
        {dir.path() / "missing" / "below.png", Entry::None},
        {dir.path() / (tooLong + ".png"), Entry::Unknown},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::entryAt(c.path.string()), c.expected) << c.path;
}

// A new file only where nothing is; what was there stays as it was.
TEST(NewFile, CreatesAFileOnlyWhereNothingIs) {
    struct Case {
        const char* what;
        bool fileThere, folderThere;
    };
    for (const Case& c : {Case{"free", false, false}, Case{"a file there", true, false},
                          Case{"a folder there", false, true}}) {
        // A fresh folder for each case, so that new.tmp from one does not occupy the name in the
        // next.
        TempDir dir;
        const fs::path path = dir.path() / "new.tmp";
        if (c.fileThere) dir.write("new.tmp", {'o', 'l', 'd'});
        if (c.folderThere) fs::create_directory(path);
        std::FILE* file = platform::createNewFile(path.string());
        const bool free = !c.fileThere && !c.folderThere;
        EXPECT_EQ(file != nullptr, free) << c.what;
        if (file != nullptr) {
            EXPECT_EQ(std::fwrite("new", 1, 3, file), 3u);
            // Closing flushes the buffered bytes, so the contents can be compared only after this.
            EXPECT_EQ(std::fclose(file), 0);
            EXPECT_EQ(contents(path), "new") << c.what;
        }
        if (c.fileThere) {
            EXPECT_EQ(contents(path), "old") << c.what;
        }
        if (c.folderThere) {
            EXPECT_TRUE(fs::is_directory(path)) << c.what;
        }
    }
    // A link there, even to nothing, is not followed.
    TempDir dir;
    dir.write("target.txt", {'o', 'l', 'd'});
    std::error_code error;
    // The error_code overload does not throw where links cannot be made. The second call
    // overwrites the first one's error, so the links themselves are checked next.
    fs::create_symlink(dir.path() / "target.txt", dir.path() / "link.tmp", error);
    fs::create_symlink(dir.path() / "nothing.txt", dir.path() / "dangling.tmp", error);
    // is_symlink looks at the link itself; exists would follow dangling.tmp and call it missing.
    if (!fs::is_symlink(dir.path() / "link.tmp") || !fs::is_symlink(dir.path() / "dangling.tmp")) {
        std::cout << "no symbolic links here: not checked\n";
        return;
    }
    EXPECT_EQ(platform::createNewFile((dir.path() / "link.tmp").string()), nullptr);
    EXPECT_EQ(platform::createNewFile((dir.path() / "dangling.tmp").string()), nullptr);
    EXPECT_EQ(contents(dir.path() / "target.txt"), "old");
    // Following the dangling link would have created its target here.
    EXPECT_FALSE(fs::exists(dir.path() / "nothing.txt"));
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
        // The old name must vanish exactly when the move succeeded; after a refusal the source is
        // still there to be used.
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
    // With no source the move fails even though the target name is free, and must leave nothing at
    // the target.
    EXPECT_FALSE(platform::moveWithoutReplacing((dir.path() / "none.tmp").string(), (dir.path() / "x.png").string()));
    EXPECT_FALSE(fs::exists(dir.path() / "x.png"));
}

}  // namespace
