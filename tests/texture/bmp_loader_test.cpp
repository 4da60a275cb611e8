// BmpTextureLoader against real files and a real GL context: what reached
// the texture object, and the console lines, for every outcome.
#include "texture/bmp_texture_loader.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>

#include "tests/support/gl_context.h"
#include "tests/support/temp_dir.h"
#include "tests/texture/loader_cases.h"
#include "tests/texture/texture_probe.h"

namespace {

using namespace texture_test;
using writers::Bytes;

// Expected lines keep '{}' as a placeholder: linesFor gets them together with the path of the file
// under test.
const std::string kLoaded = "[BMP] Texture '{}' loaded";
// One refusal prints both lines, in this order. The captured lines are compared for equality, so
// the wording has to follow the loader's output to the letter.
const std::vector<std::string> kInvalidFormat = {"[BMP] ERROR: '{}' is an texture invalid format",
                                                 "[BMP] ERROR: It should be an uncompressed 24/32bpp BMP"};
const std::string kInvalidDepth = "[BMP] ERROR: Invalid texture color depth, '{}' must be uncompressed 24/32bpp BMP";
const std::string kTruncated = "[BMP] ERROR: Texture '{}' is truncated";
const std::string kNoMipmaps = "[BMP] ERROR: Could not build mipmaps for '{}'";

// Header offsets the fixtures patch.
constexpr std::size_t kPixelOffset = 10, kWidth = 18, kHeight = 22, kDepth = 28, kCompression = 30;

// Writes a valid file first and then overwrites four header bytes, so the header can contradict
// the pixel data, which keeps the size of `picture`.
Bytes patched(const writers::Picture& picture, std::size_t offset, std::uint32_t value) {
    Bytes bytes = writers::bmpFile(picture);
    patch32(bytes, offset, value);
    return bytes;
}

// The depth is a 16-bit field at 28, directly before the compression at 30. It needs patch16, as a
// 32-bit write there would run over the compression set just before.
Bytes withDepth(const writers::Picture& picture, std::uint16_t bitsPerPixel, std::uint32_t compression) {
    Bytes bytes = patched(picture, kCompression, compression);
    patch16(bytes, kDepth, bitsPerPixel);
    return bytes;
}

// Rows stored top row first, announced by a negative height.
Bytes topDown(const writers::Picture& picture) {
    // Both changes are needed together: the flipped rows and the negative height cancel out, so
    // the expected image is the picture as it was. A height of 4 is stored as -4, or 0xFFFFFFFC.
    return patched(upsideDown(picture), kHeight, static_cast<std::uint32_t>(-picture.height));
}

// A real 8-bit paletted 2 x 2 file: two palette entries, one byte a pixel.
const Bytes kPaletted = {
    'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 62, 0, 0, 0,  // file header: size 70, pixels at 62
    40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0,             // information header, 2 x 2
    1, 0, 8, 0, 0, 0, 0, 0,                          // 1 plane, 8 bits, no compression
    8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0,  // image size, resolution, 2 colours
    0, 0, 255, 0, 255, 0, 0, 0,                      // palette: red, blue
    0, 1, 0, 0, 1, 0, 0, 0,                          // two rows padded to four bytes
};

// A different format under a .bmp name: the start of a GIF file.
Bytes gifUnderBmpName() {
    Bytes bytes = {'G', 'I', 'F', '8', '9', 'a', 2, 0, 2, 0};
    // 64 bytes are more than the 54 of a BMP's headers, so the refusal has to come from the
    // signature and not from the length.
    bytes.resize(64, 0);
    return bytes;
}

using BmpCase = LoaderCase<std::int64_t>;

// Expected fields are zero where the file is refused before its header values count: missing,
// empty, cut inside the headers or without the BM signature. In the other rows they repeat the
// header, sign included, even when the load is refused.
std::vector<BmpCase> bmpCases() {
    const writers::Picture square = gradient(64, 64, 3);
    // A row is 5 x 3 = 15 bytes, padded to 16. The width is no power of two either, so the texture
    // is expected as 4 x 4 while the loader's width stays 5.
    const writers::Picture padded = stripes(5, 4, 3);
    const writers::Picture alpha = gradient(8, 4, 4);
    // The expected image is this same picture, so an alpha of 0 throughout must reach the texture
    // and not be taken for a missing channel.
    const writers::Picture clear = solid(4, 4, 4, {200, 100, 50, 0});
    // A single colour stays the same when scaled, so 100 x 50 can be checked at 128 x 64.
    const writers::Picture wide = solid(100, 50, 3, {30, 60, 90, 255});
    const writers::Picture small = gradient(4, 4, 3);
    // 54 + 4 x 16 = 118 bytes. The cut copies below keep 53, one short of the headers, and 117,
    // which loses just one byte of padding.
    const Bytes complete = writers::bmpFile(padded);
    return {
        {"24-bit 64 x 64", writers::bmpFile(square), {kLoaded}, Upload::Image, {square, 64, 64, GL_RGB}, {64, 64, 24}},
        {"24-bit 5 wide, rows padded", complete, {kLoaded}, Upload::Image, {padded, 4, 4, GL_RGB}, {5, 4, 24}},
        {"32-bit, alpha from the file", writers::bmpFile(alpha), {kLoaded}, Upload::Image, {alpha, 8, 4, GL_RGBA}, {8, 4, 32}},
        {"32-bit, alpha all zero", writers::bmpFile(clear), {kLoaded}, Upload::Image, {clear, 4, 4, GL_RGBA}, {4, 4, 32}},
        {"100 x 50, scaled by GLU", writers::bmpFile(wide), {kLoaded}, Upload::Image, {wide, 128, 64, GL_RGB}, {100, 50, 24}},
        {"stored top-down, loaded the right way up", topDown(small), {kLoaded}, Upload::Image, {small, 4, 4, GL_RGB}, {4, -4, 24}},
        {"run-length 8-bit (compression 1)", withDepth(small, 8, 1), kInvalidFormat, Upload::None, {}, {4, 4, 8}},
        {"run-length 4-bit (compression 2)", withDepth(small, 4, 2), kInvalidFormat, Upload::None, {}, {4, 4, 4}},
        {"bit-field masks (compression 3) before depth", withDepth(alpha, 16, 3), kInvalidFormat, Upload::None, {}, {8, 4, 16}},
        {"32-bit with bit-field masks", withDepth(alpha, 32, 3), kInvalidFormat, Upload::None, {}, {8, 4, 32}},
        {"not starting with BM", gifUnderBmpName(), kInvalidFormat, Upload::None, {}, {0, 0, 0}},
        {"8-bit paletted", kPaletted, {kInvalidDepth}, Upload::None, {}, {2, 2, 8}},
        {"16-bit", withDepth(small, 16, 0), {kInvalidDepth}, Upload::None, {}, {4, 4, 16}},
        {"zero-length", Bytes{}, {"[BMP] ERROR: Texture '{}' is empty"}, Upload::None, {}, {0, 0, 0}},
        {"missing", std::nullopt, {"[BMP] ERROR: Could not open '{}'"}, Upload::None, {}, {0, 0, 0}},
        {"shorter than its headers", prefix(complete, 53), {kTruncated}, Upload::None, {}, {0, 0, 0}},
        {"last row's padding missing", prefix(complete, complete.size() - 1), {kTruncated}, Upload::None, {}, {5, 4, 24}},
        {"pixel offset past the end", patched(padded, kPixelOffset, 0xFFFFFFF0), {kTruncated}, Upload::None, {}, {5, 4, 24}},
        {"huge width and height", [&] {
             // At four bytes a pixel the true size is 2^64 - 2^34 + 4 bytes. Computed in 32 bits
             // it would wrap to 4 and seem to fit the file, so this row catches a size check done
             // in too narrow a type.
             Bytes b = patched(alpha, kWidth, 0x7FFFFFFF);
             patch32(b, kHeight, 0x7FFFFFFF);
             return b;
         }(), {kTruncated}, Upload::None, {}, {0x7FFFFFFF, 0x7FFFFFFF, 32}},
        {"huge top-down height", patched(alpha, kHeight, 0x80000000), {kTruncated}, Upload::None, {}, {8, INT32_MIN, 32}},
        {"width 0", patched(small, kWidth, 0), {kNoMipmaps}, Upload::NoImage, {}, {0, 4, 24}},
        {"height 0", patched(small, kHeight, 0), {kNoMipmaps}, Upload::NoImage, {}, {4, 0, 24}},
        {"top-down with width 0", [&] {
             Bytes b = patched(small, kWidth, 0);
             // Stored as 0xFFFFFFFC. With no bytes in a row the size check has nothing to miss,
             // and the refusal is expected from the mipmap step.
             patch32(b, kHeight, static_cast<std::uint32_t>(-4));
             return b;
         }(), {kNoMipmaps}, Upload::NoImage, {}, {0, -4, 24}},
        // Rows of no bytes fit any file; the height alone is beyond GLU.
        {"width 0, lowest top-down height", [&] {
             Bytes b = patched(small, kWidth, 0);
             // This is INT32_MIN, whose magnitude 2147483648 has no signed 32-bit form.
             patch32(b, kHeight, 0x80000000);
             return b;
         }(), {kNoMipmaps}, Upload::None, {}, {0, INT32_MIN, 24}},
        {"negative width", patched(small, kWidth, static_cast<std::uint32_t>(-4)), {kNoMipmaps}, Upload::NoImage, {}, {-4, 4, 24}},
    };
}

TEST(BmpTextureLoader, UploadsOrRefusesEachFileWithItsLines) {
    // Field follows from the table as std::int64_t. The loader's width, height and bitsPerPixel
    // are brace-initialised into an array of it, which compiles only if none of them narrows.
    expectEachCase<BmpTextureLoader>(bmpCases(), ".bmp");
}

TEST(BmpTextureLoader, RefusesEveryPrefixOfAGoodFile) {
    // The padded 118-byte file puts cuts inside the headers, the pixels and the padding: length 0
    // must report empty, 1 to 117 truncated, and 118 loaded.
    const writers::Picture picture = stripes(5, 4, 3);
    expectOnlyTheWholeFileLoads<BmpTextureLoader>(writers::bmpFile(picture), {picture, 4, 4, GL_RGB}, ".bmp",
                                                   {"[BMP] ERROR: Texture '{}' is empty", kTruncated, kLoaded});
}

}  // namespace
