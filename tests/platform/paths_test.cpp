/*
 * Checks reading and changing the current directory and telling folders from files, missing names
 * and the empty path.
 */
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/temp_dir.h"

namespace {

TEST(Paths, CurrentDirectoryIsKnown) {
    TempDir dir;
    ScopedCurrentDirectory here(dir.path());
    ASSERT_TRUE(platform::currentDirectory().has_value());
    // Both sides are made canonical because one folder can be spelled in several ways, for
    // instance through a symbolic link.
    EXPECT_EQ(std::filesystem::canonical(*platform::currentDirectory()), std::filesystem::canonical(dir.path()));
}

TEST(Paths, FoldersAreToldFromFilesAndEntered) {
    TempDir dir;
    dir.write("models/a.3ds", {1});
    const std::string models = (dir.path() / "models").string(), file = (dir.path() / "models" / "a.3ds").string();
    const struct {
        std::string path;
        bool folder;
    } cases[] = {
        {models, true},
        {models + platform::pathSeparator(), true},
        {file, false},
        {(dir.path() / "missing").string(), false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::isFolder(c.path), c.folder) << c.path;

    ScopedCurrentDirectory here(dir.path());
    // The two refused changes must leave the current directory alone: the relative name models is
    // found below only from the temporary folder.
    EXPECT_FALSE(platform::setCurrentDirectory("models/a.3ds"));
    EXPECT_FALSE(platform::setCurrentDirectory("missing"));
    ASSERT_TRUE(platform::setCurrentDirectory("models"));
    EXPECT_EQ(std::filesystem::canonical(*platform::currentDirectory()), std::filesystem::canonical(models));
}

}  // namespace
