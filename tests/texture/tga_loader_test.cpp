// TgaTextureLoader against real files and a real GL context: what reached
// the texture object, and the console lines, for every outcome.
#include "texture/tga_texture_loader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <optional>

#include "tests/support/gl_context.h"
#include "tests/support/temp_dir.h"
#include "tests/texture/loader_cases.h"
#include "tests/texture/texture_probe.h"

namespace {

using namespace texture_test;
using writers::Bytes;

// The {} in these patterns is the placeholder that linesFor fills with the file's name.
const std::string kLoaded = "[TGA] Texture '{}' loaded";
// The one refusal here that prints two lines; the second does not name the file.
const std::vector<std::string> kInvalidFormat = {"[TGA] ERROR: '{}' is an texture invalid format",
                                                 "[TGA] ERROR: It should be an uncompressed 24/32bpp TGA"};
const std::string kInvalidDepth = "[TGA] ERROR: Invalid texture color depth, '{}' must be uncompressed 24/32bpp TGA";
// Expected both for a file shorter than its header and for one that lacks pixel bytes.
const std::string kTruncated = "[TGA] ERROR: Texture '{}' is truncated";
const std::string kNoMipmaps = "[TGA] ERROR: Could not build mipmaps for '{}'";

// Header offsets the fixtures patch.
[[maybe_unused]] constexpr std::size_t kColourMapType = 1, kImageType = 2, kWidth = 12, kHeight = 14, kDepth = 16, kDescriptor = 17;

// Changes one header byte and leaves the pixels as written, so the file differs from a good one in
// that field alone.
Bytes patched(const writers::Picture& picture, std::size_t offset, std::uint8_t value) {
    Bytes bytes = writers::tgaFile(picture);
    bytes.at(offset) = value;
    return bytes;
}

// Only the header changes. Claiming 0xFFFF x 0xFFFF at 32 bits asks for 17,179,344,900 bytes, more
// than 32 bits can count, from a picture that has 131,072.
Bytes withSize(const writers::Picture& picture, std::uint16_t width, std::uint16_t height) {
    Bytes bytes = writers::tgaFile(picture);
    patch16(bytes, kWidth, width);
    patch16(bytes, kHeight, height);
    return bytes;
}

// Small hand-written headers of the kinds refused for their format. Only the
// fields that matter are non-zero.
Bytes header(std::uint8_t colourMapType, std::uint8_t imageType, std::uint8_t depth) {
    // Bytes 12 and 14 are the low bytes of width and height, both 2, and byte 16 is the depth.
    const std::uint8_t head[18] = {0, colourMapType, imageType, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, depth, 0};
    Bytes bytes(sizeof head + 2 * 2 * 4, 0x80);  // a 2 x 2 picture of up to 32 bits
    // Overwrites the first 18 of 34 bytes. The 16 left are enough pixel data for each depth used,
    // so these files are not refused for being short.
    std::copy(std::begin(head), std::end(head), bytes.begin());
    return bytes;
}

using TgaCase = LoaderCase<std::uint32_t>;

std::vector<TgaCase> tgaCases() {
    const writers::Picture large = gradient(256, 128, 4);
    const writers::Picture wide = gradient(64, 2, 3);
    // A row takes 5 x 3 = 15 bytes with no padding. GLU narrows it to 4 texels, which is harmless
    // as each row has one colour.
    const writers::Picture odd = stripes(5, 4, 3);
    const writers::Picture odder = stripes(7, 8, 3);
    // Scaled in both directions, to 128 x 64, so it must be a single colour for its texels to be
    // predictable.
    const writers::Picture uneven = solid(100, 50, 4, {10, 20, 30, 40});
    const writers::Picture small = gradient(4, 4, 3);
    // 18 header bytes and 60 pixel bytes; the cut files below are prefixes of these 78.
    const Bytes complete = writers::tgaFile(odd);
    // The last three numbers of a case are width, height and depth. They follow the header even
    // for refused files, and are 0 where no whole header could be read. A width or height of 0
    // needs no pixel bytes, so such a file passes the length check and fails only at the mipmaps.
    return {
        {"32-bit 256 x 128, alpha from the file", writers::tgaFile(large), {kLoaded}, Upload::Image, {large, 256, 128, GL_RGBA}, {256, 128, 32}},
        {"24-bit 64 wide", writers::tgaFile(wide), {kLoaded}, Upload::Image, {wide, 64, 2, GL_RGB}, {64, 2, 24}},
        {"24-bit 5 wide, rows of 15 bytes", complete, {kLoaded}, Upload::Image, {odd, 4, 4, GL_RGB}, {5, 4, 24}},
        {"24-bit 7 wide, rows of 21 bytes", writers::tgaFile(odder), {kLoaded}, Upload::Image, {odder, 8, 8, GL_RGB}, {7, 8, 24}},
        {"100 x 50, scaled by GLU", writers::tgaFile(uneven), {kLoaded}, Upload::Image, {uneven, 128, 64, GL_RGBA}, {100, 50, 32}},
        // The descriptor is not read: the first row in the file is t = 0.
        {"top-left origin kept in file order", patched(small, kDescriptor, 0x20), {kLoaded}, Upload::Image, {small, 4, 4, GL_RGB}, {4, 4, 24}},
        {"run-length true-colour (type 10)", patched(small, kImageType, 10), kInvalidFormat, Upload::None, {}, {4, 4, 24}},
        {"grey-scale (type 3)", header(0, 3, 8), kInvalidFormat, Upload::None, {}, {2, 2, 8}},
        {"colour-mapped (type 1)", header(1, 1, 8), kInvalidFormat, Upload::None, {}, {2, 2, 8}},
        {"colour map with a true-colour type", header(1, 2, 24), kInvalidFormat, Upload::None, {}, {2, 2, 24}},
        {"format decided before depth", header(0, 10, 16), kInvalidFormat, Upload::None, {}, {2, 2, 16}},
        {"16-bit true-colour", header(0, 2, 16), {kInvalidDepth}, Upload::None, {}, {2, 2, 16}},
        {"8-bit true-colour", patched(small, kDepth, 8), {kInvalidDepth}, Upload::None, {}, {4, 4, 8}},
        {"zero-length", Bytes{}, {"[TGA] ERROR: Texture '{}' is empty"}, Upload::None, {}, {0, 0, 0}},
        {"missing", std::nullopt, {"[TGA] ERROR: Could not open '{}'"}, Upload::None, {}, {0, 0, 0}},
        {"shorter than its header", prefix(complete, 17), {kTruncated}, Upload::None, {}, {0, 0, 0}},
        {"last row one byte short", prefix(complete, complete.size() - 1), {kTruncated}, Upload::None, {}, {5, 4, 24}},
        {"header only", prefix(complete, 18), {kTruncated}, Upload::None, {}, {5, 4, 24}},
        {"largest width and height", withSize(large, 0xFFFF, 0xFFFF), {kTruncated}, Upload::None, {}, {0xFFFF, 0xFFFF, 32}},
        {"width 0", withSize(small, 0, 4), {kNoMipmaps}, Upload::NoImage, {}, {0, 4, 24}},
        {"height 0", withSize(small, 4, 0), {kNoMipmaps}, Upload::NoImage, {}, {4, 0, 24}},
    };
}

// The cases also fix the order of the checks: a run-length file of 16 bits must be refused for its
// format, not its depth.
TEST(TgaTextureLoader, UploadsOrRefusesEachFileWithItsLines) {
    expectEachCase<TgaTextureLoader>(tgaCases(), ".tga");
}

// Of the 78 bytes, length 0 is expected to be reported as empty, lengths 1 to 77 as truncated, and
// only the full length as loaded. The three patterns are passed in that order.
TEST(TgaTextureLoader, RefusesEveryPrefixOfAGoodFile) {
    const writers::Picture picture = stripes(5, 4, 3);
    expectOnlyTheWholeFileLoads<TgaTextureLoader>(writers::tgaFile(picture), {picture, 4, 4, GL_RGB}, ".tga",
                                                   {"[TGA] ERROR: Texture '{}' is empty", kTruncated, kLoaded});
}

}  // namespace
