#include "platform/paths.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/temp_dir.h"

namespace {

TEST(Paths, CurrentDirectoryIsKnown) {
    TempDir dir;
    ScopedCurrentDirectory here(dir.path());
    ASSERT_TRUE(platform::currentDirectory().has_value());
    EXPECT_EQ(std::filesystem::canonical(*platform::currentDirectory()), std::filesystem::canonical(dir.path()));
}

}  // namespace
