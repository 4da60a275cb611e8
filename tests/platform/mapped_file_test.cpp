#include "platform/mapped_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/temp_dir.h"

namespace {

using Status = platform::MappedFile::Status;

TEST(MappedFile, MapsTheWholeFile) {
    TempDir dir;
    const std::string path = dir.write("image.bmp", {'B', 'M', 0, 255});
    platform::MappedFile file(path);
    ASSERT_EQ(file.status(), Status::Mapped);
    ASSERT_EQ(file.size(), 4u);
    EXPECT_EQ(file.data()[0], 'B');
    EXPECT_EQ(file.data()[3], 255);
}

TEST(MappedFile, TellsTheFailuresApart) {
    TempDir dir;
    dir.write("empty.tga", {});
    std::filesystem::create_directory(dir.path() / "folder.tga");
    const struct {
        const char* name;
        Status status;
    } cases[] = {
        {"missing.tga", Status::OpenFailed},
        {"empty.tga", Status::Empty},
        {"folder.tga", Status::OpenFailed},
    };
    for (const auto& c : cases) {
        platform::MappedFile file((dir.path() / c.name).string());
        EXPECT_EQ(file.status(), c.status) << c.name;
        EXPECT_EQ(file.data(), nullptr) << c.name;
        EXPECT_EQ(file.size(), 0u) << c.name;
    }
}

}  // namespace
