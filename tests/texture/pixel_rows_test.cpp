// The bounds check of pixel rows and the wording of the lines that no file
// on this system can provoke; no GL needed.
#include <gtest/gtest.h>

#include <cstdint>

#include "texture/texture_upload.h"

namespace {

using texture::PixelRows;

// The five values in rows are, in order, the offset of the first row, the width, the height, the
// bytes per pixel and the row alignment.
struct RowsCase {
    const char* name;
    PixelRows rows;
    std::size_t fileSize;
    bool fits;
};

TEST(PixelRows, FitOnlyWhenEveryPaddedRowEndsInsideTheFile) {
    // 2^64 - 1. Used as an offset, it wraps to 2 once the 3 bytes of one pixel are added, so a
    // check that compared the plain sum with the file size would accept it.
    constexpr std::uint64_t kMax = ~std::uint64_t(0);
    // The largest header sizes need 2^64 - 2^33 bytes, which 64 bits still hold; with kMax rows
    // the product no longer fits. Both must be refused for a file of 1 MiB.
    const RowsCase cases[] = {
        // 5 pixels of 3 bytes: 15 bytes, padded to 16.
        {"padded rows, exact", {54, 5, 4, 3, 4}, 54 + 64, true},
        {"padded rows, last padding byte missing", {54, 5, 4, 3, 4}, 54 + 63, false},
        {"unpadded rows, exact", {18, 5, 4, 3, 1}, 18 + 60, true},
        {"unpadded rows, one byte short", {18, 5, 4, 3, 1}, 18 + 59, false},
        {"32-bit rows need no padding", {18, 3, 2, 4, 4}, 18 + 24, true},
        {"offset at the very end, no rows", {100, 5, 0, 3, 4}, 100, true},
        {"offset past the end", {101, 0, 0, 3, 4}, 100, false},
        {"offset past the end with rows", {0xFFFFFFFF, 1, 1, 3, 4}, 100, false},
        {"zero width reads nothing", {54, 0, 1000, 3, 4}, 54, true},
        {"largest header sizes", {54, 0x7FFFFFFF, 0x80000000, 4, 4}, 1u << 20, false},
        {"rows whose product overflows 64 bits", {0, 0xFFFFFFFF, kMax, 4, 4}, 1u << 20, false},
        {"offset near the top of 64 bits", {kMax, 1, 1, 3, 1}, 1u << 20, false},
    };
    for (const RowsCase& c : cases) {
        EXPECT_EQ(texture::rowsFit(c.rows, c.fileSize), c.fits) << c.name;
    }
}

TEST(LoaderMessages, ReadFailuresNameTheFileInEachLoadersWords) {
    using Status = platform::FileBytes::Status;
    // A tag and a format name; only the bracketed tag appears in the lines expected below.
    const texture::LoaderWords bmp{"[BMP]", "BMP"};
    const texture::LoaderWords tga{"[TGA]", "TGA"};
    EXPECT_EQ(texture::openFailureMessage(bmp, Status::OpenFailed, "a.bmp"), "[BMP] ERROR: Could not open 'a.bmp'");
    EXPECT_EQ(texture::openFailureMessage(tga, Status::Empty, "a.tga"), "[TGA] ERROR: Texture 'a.tga' is empty");
    // A failed read is worded as a failed mapping, for both loaders.
    EXPECT_EQ(texture::openFailureMessage(bmp, Status::ReadFailed, "a.bmp"),
              "[BMP] ERROR: Could not map 'a.bmp' in memory");
    EXPECT_EQ(texture::openFailureMessage(tga, Status::ReadFailed, "a.tga"),
              "[TGA] ERROR: Could not map 'a.tga' in memory");
}

}  // namespace
