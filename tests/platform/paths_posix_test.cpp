// POSIX opens names the Windows way through resolvePath: backslashes, and
// components in whatever case the disk has.
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/temp_dir.h"

namespace {

TEST(Paths, ResolvesBackslashesAndLetterCaseComponentByComponent) {
    TempDir dir;
    dir.write("Data/Maps/IMAGE1.jpg", {1});
    dir.write("Data/wood.bmp", {1});
    ScopedCurrentDirectory here(dir.path());
    const struct {
        const char* asked;
        const char* found;
    } cases[] = {
        {"Data/wood.bmp", "Data/wood.bmp"},           // exact name: untouched
        {"data\\wood.bmp", "Data/wood.bmp"},          // separator and case
        {"data\\maps\\image1.jpg", "Data/Maps/IMAGE1.jpg"},
        {"DATA/MAPS/IMAGE1.JPG", "Data/Maps/IMAGE1.jpg"},
        {"data/./maps/../WOOD.BMP", "Data/./Maps/../wood.bmp"},
        {"data\\missing.bmp", "data/missing.bmp"},    // nothing matches: left for open to fail
    };
    for (const auto& c : cases) EXPECT_EQ(platform::resolvePath(c.asked), c.found) << c.asked;

    const std::string absolute = (dir.path() / "DATA" / "WOOD.BMP").string();
    EXPECT_EQ(platform::resolvePath(absolute), (dir.path() / "Data" / "wood.bmp").string());
}

TEST(Paths, ALinkToAFolderIsAFolder) {
    TempDir dir;
    dir.write("models/a.3ds", {1});
    std::filesystem::create_directory_symlink(dir.path() / "models", dir.path() / "linked");
    std::filesystem::create_symlink(dir.path() / "gone", dir.path() / "dangling");
    EXPECT_TRUE(platform::isFolder((dir.path() / "linked").string()));
    EXPECT_FALSE(platform::isFolder((dir.path() / "dangling").string()));
}

}  // namespace
