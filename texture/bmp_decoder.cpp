// The BMP files the classic loader refuses. RLE8 and RLE4 files are decoded
// here (stb_image does not read them); the others (1, 4, 8-bit palette,
// 16-bit, bit-field 32-bit) go through stb_image's BMP decoder alone.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_MAX_DIMENSIONS 16384
#include <stb_image.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include "texture/byte_view.h"
#include "texture/stb_decode.h"

namespace texture {

namespace {

using Status = DecodedImage::Status;

constexpr std::uint32_t kRle8 = 1;
constexpr std::uint32_t kRle4 = 2;
constexpr std::uint64_t kFileHeaderSize = 14;

using Palette = std::array<std::array<unsigned char, 3>, 256>;

// The rows of a run-length file as they are finished, bottom row first, into
// the picture's reducer: one row of indices is held, never the image.
// Pixels no code reaches keep index 0.
class RleRows {
public:
    RleRows(const Palette& palette, std::uint32_t width, std::uint32_t height, RowReducer& reducer)
        : palette_(palette), height_(height), reducer_(reducer), indices_(width, 0), rgb_(std::size_t(width) * 3) {}

    std::uint32_t y() const { return y_; }
    void put(std::uint64_t x, unsigned index) {
        if (x < indices_.size() && y_ < height_) indices_[x] = static_cast<unsigned char>(index);
    }
    // Ends rows until `y` is reached (or the image's top).
    void moveTo(std::uint64_t y) {
        while (y_ < height_ && y_ < y) {
            for (std::size_t i = 0; i < indices_.size(); ++i) std::memcpy(&rgb_[i * 3], palette_[indices_[i]].data(), 3);
            reducer_.addRow(rgb_.data());
            std::fill(indices_.begin(), indices_.end(), 0);
            ++y_;
        }
    }

private:
    const Palette& palette_;
    std::uint32_t height_;
    std::uint32_t y_ = 0;
    RowReducer& reducer_;
    std::vector<unsigned char> indices_;
    std::vector<unsigned char> rgb_;
};

// Run-length coded indices into the palette, bottom row first. Every step
// checks the bytes it reads; runs and literal strings are clipped at the
// row's end. The image is complete at the end-of-bitmap code or once the
// top row is passed; data that ends before either is truncated.
Status decodeRle(const ByteView& file, std::uint64_t at, bool fourBits, std::uint32_t height, RleRows& rows) {
    std::uint64_t x = 0;
    auto put = [&](unsigned index) { rows.put(x++, index); };
    while (rows.y() < height) {
        if (!file.has(at, 2)) return Status::Truncated;
        const unsigned count = file.u8(at);
        const unsigned value = file.u8(at + 1);
        at += 2;
        if (count > 0) {  // a run of `count` pixels
            for (unsigned i = 0; i < count; ++i) put(fourBits ? (i % 2 == 0 ? value >> 4 : value & 0x0F) : value);
            continue;
        }
        if (value == 0) {  // end of line
            x = 0;
            rows.moveTo(std::uint64_t(rows.y()) + 1);
        } else if (value == 1) {  // end of bitmap
            break;
        } else if (value == 2) {  // move right and up
            if (!file.has(at, 2)) return Status::Truncated;
            x += file.u8(at);
            rows.moveTo(std::uint64_t(rows.y()) + file.u8(at + 1));
            at += 2;
        } else {  // `value` pixels stored as they are, padded to 16 bits
            const std::uint64_t bytes = fourBits ? (value + 1) / 2 : value;
            if (!file.has(at, bytes)) return Status::Truncated;
            for (unsigned i = 0; i < value; ++i) {
                const unsigned byte = file.u8(at + (fourBits ? i / 2 : i));
                put(fourBits ? (i % 2 == 0 ? byte >> 4 : byte & 0x0F) : byte);
            }
            at += bytes + (bytes % 2);
        }
    }
    rows.moveTo(height);  // the rows left, as index 0
    return Status::Decoded;
}

DecodedImage decodeRleBmp(const ByteView& file, std::uint32_t compression, const DecodeLimits& limits) {
    DecodedImage image;
    const std::uint32_t pixelOffset = file.u32(10);
    const std::uint32_t infoSize = file.u32(14);
    const std::int32_t width = file.i32(18);
    const std::int32_t height = file.i32(22);
    const std::uint32_t bits = file.u16(28);
    std::uint32_t colours = file.u32(46);
    const bool fourBits = compression == kRle4;
    // Run-length files are stored bottom row first: a negative height is not one.
    if (infoSize < 40 || width <= 0 || height <= 0 || bits != (fourBits ? 4u : 8u)) {
        image.status = Status::NotReadable;
        return image;
    }
    const auto w = static_cast<std::uint32_t>(width);
    const auto h = static_cast<std::uint32_t>(height);
    image.width = image.sourceWidth = w;
    image.height = image.sourceHeight = h;
    if (!limits.allow(w, h)) {
        image.status = Status::TooLarge;
        return image;
    }
    const std::uint32_t maxColours = 1u << bits;
    if (colours == 0 || colours > maxColours) colours = maxColours;
    const std::uint64_t paletteAt = kFileHeaderSize + infoSize;
    if (!file.has(paletteAt, std::uint64_t(colours) * 4) || pixelOffset > file.size()) {
        image.status = Status::Truncated;
        return image;
    }
    Palette palette{};  // indices past the palette are black
    for (std::uint32_t i = 0; i < colours; ++i) {
        const std::uint64_t entry = paletteAt + std::uint64_t(i) * 4;  // blue, green, red, unused
        palette[i] = {file.u8(entry + 2), file.u8(entry + 1), file.u8(entry)};
    }
    // A few bytes of codes may declare a picture thousands of times their
    // size: it is reduced to `limits` row by row as it is decoded.
    RowReducer reducer;
    std::optional<RleRows> rows;
    bool made = false;
    try {
        made = reducer.start(image, w, h, 3, limits.reduction(w, h), false);
        if (made) rows.emplace(palette, w, h, reducer);
    } catch (const std::bad_alloc&) {
        made = false;
    }
    if (!made) {
        image.pixels = PixelBytes();
        image.width = w;
        image.height = h;
        image.status = Status::TooLarge;
        return image;
    }
    image.status = decodeRle(file, pixelOffset, fourBits, h, *rows);
    if (image.status != Status::Decoded) {
        image.pixels.clear();
        image.pixels.shrink_to_fit();
    }
    return image;
}

// Whether the file holds every pixel byte stb_image's BMP decoder reads: rows
// from the pixel offset, each padded to 4 bytes but the last, which may end
// at its last pixel. Called once stb_image has taken the header (size 12:
// 16-bit width and height at 18 and 20, bits at 24; else 32-bit at 18 and
// 22, bits at 28, where a negative height is a top-down file).
bool holdsEveryPixel(const unsigned char* data, std::size_t size) {
    const ByteView file(data, size);
    const bool core = file.u32(14) == 12;
    const std::uint64_t width = core ? file.u16(18) : std::uint64_t(std::uint32_t(file.i32(18)));
    const std::int64_t signedHeight = core ? std::int64_t{file.u16(20)} : file.i32(22);
    const std::uint64_t height = std::uint64_t(signedHeight < 0 ? -signedHeight : signedHeight);
    const std::uint64_t bits = file.u16(core ? 24 : 28);
    if (height == 0) return true;
    const std::uint64_t rowBytes = (width * bits + 7) / 8;
    const std::uint64_t stride = (rowBytes + 3) / 4 * 4;
    return file.has(file.u32(10), stride * (height - 1) + rowBytes);
}

// Whether every pixel of an uncompressed 1, 4 or 8-bit file names an entry
// of its palette. stb_image reads the palette into a table it does not clear
// first, so an index past the entries the file holds would show whatever
// that memory held; such a file is refused instead. The palette is the
// bytes between the header and the pixels, as stb_image counts it: 4 bytes
// an entry (3 after a 12-byte header). Only rows the file holds are looked
// at; a file cut short is refused by holdsEveryPixel.
bool indicesWithinPalette(const ByteView& file) {
    const std::uint32_t headerSize = file.u32(14);
    const bool core = headerSize == 12;
    const std::uint64_t bits = file.u16(core ? 24 : 28);
    if (bits != 1 && bits != 4 && bits != 8) return true;  // no palette, or refused by stb_image
    const std::uint64_t pixelOffset = file.u32(10);
    const std::uint64_t paletteAt = core ? 38 : kFileHeaderSize + headerSize;
    if (pixelOffset < paletteAt) return false;
    const std::uint64_t entries = (pixelOffset - paletteAt) / (core ? 3 : 4);
    if (entries >= (std::uint64_t{1} << bits)) return true;
    const std::uint64_t width = core ? file.u16(18) : std::uint64_t(std::uint32_t(file.i32(18)));
    const std::int64_t signedHeight = core ? std::int64_t{file.u16(20)} : file.i32(22);
    const std::uint64_t height = std::uint64_t(signedHeight < 0 ? -signedHeight : signedHeight);
    const std::uint64_t rowBytes = (width * bits + 7) / 8;
    const std::uint64_t stride = (rowBytes + 3) / 4 * 4;
    for (std::uint64_t y = 0; y < height && file.has(pixelOffset + y * stride, rowBytes); ++y) {
        const std::uint64_t row = pixelOffset + y * stride;
        for (std::uint64_t x = 0; x < width; ++x) {
            const std::uint64_t bit = x * bits;
            const unsigned index = (file.u8(row + bit / 8) >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
            if (index >= entries) return false;
        }
    }
    return true;
}

}  // namespace

DecodedImage decodeBmp(const unsigned char* data, std::size_t size, const DecodeLimits& limits) {
    const ByteView file(data, size);
    const std::uint32_t compression = file.has(0, 54) ? file.u32(30) : 0;
    if (compression == kRle8 || compression == kRle4) return decodeRleBmp(file, compression, limits);
    if (file.has(0, 54) && !indicesWithinPalette(file)) return DecodedImage{};  // NotReadable
    return detail::decodeThroughStb(data, size, limits, holdsEveryPixel, stbi_info_from_memory, stbi_load_from_memory,
                                    stbi_image_free);
}

}  // namespace texture
