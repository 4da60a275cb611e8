// The map decoders: a file's bytes in, 8-bit RGB or RGBA pixels out. No GL.
// Every decoder checks the image's declared size against DecodeLimits before
// it sets aside memory for the pixels, and reads only the bytes it is given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace texture {

// Leaves new elements uninitialised: a decoder writes every pixel byte, and
// zeroing tens of megabytes first would cost a good part of a decode.
template <typename T>
struct UninitialisedAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = UninitialisedAllocator<U>;
    };
    UninitialisedAllocator() = default;
    template <typename U>
    UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept {}
    template <typename U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};
using PixelBytes = std::vector<unsigned char, UninitialisedAllocator<unsigned char>>;

// What a map may be at most. A side beyond GL_MAX_TEXTURE_SIZE is scaled
// down at upload; these bound what is decoded at all (256 MB of RGBA).
struct DecodeLimits {
    std::uint32_t maxSide = 16384;
    std::uint64_t maxPixels = 8192ull * 8192ull;

    bool allow(std::uint64_t width, std::uint64_t height) const {
        return width <= maxSide && height <= maxSide && width * height <= maxPixels;
    }
};

struct DecodedImage {
    enum class Status {
        Decoded,
        PartlyDecoded,  // the data ended early; the rest of the image is filled in (JPEG)
        Truncated,      // the data ended before the image did; refused
        NotReadable,    // not an image of its kind, or damaged
        TooLarge,       // `width` x `height` (as declared) beyond DecodeLimits, or no memory for it
    };
    Status status = Status::NotReadable;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int channels = 0;  // 3: red, green, blue; 4: with alpha
    // width * height * channels bytes, rows unpadded, bottom row first (as
    // OpenGL takes them). Meaningful when Decoded or PartlyDecoded.
    PixelBytes pixels;
};

// The kind a file's first bytes tell: PNG and JPEG signatures, "BM".
// TGA files have no signature and are Unknown here.
enum class ContentKind { Unknown, Png, Jpeg, Bmp };
ContentKind contentKind(const unsigned char* data, std::size_t size);

// Any PNG: 1 to 16 bits, grey, grey and alpha, palette (with or without
// transparency), RGB, RGBA, interlaced or not. 16 bits are scaled to 8.
DecodedImage decodePng(const unsigned char* data, std::size_t size, const DecodeLimits& limits);
// Baseline and progressive JPEG, grey, colour, CMYK.
DecodedImage decodeJpeg(const unsigned char* data, std::size_t size, const DecodeLimits& limits);
// The BMP files the classic loader refuses: 1, 4, 8-bit palette, 16-bit,
// bit-field 32-bit, RLE8 and RLE4 compressed.
DecodedImage decodeBmp(const unsigned char* data, std::size_t size, const DecodeLimits& limits);
// The TGA files the classic loader refuses: colour-mapped, grey, 16-bit, RLE.
DecodedImage decodeTga(const unsigned char* data, std::size_t size, const DecodeLimits& limits);

}  // namespace texture
