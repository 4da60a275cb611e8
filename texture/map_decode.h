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

// What a map may be at most, and what its decoded picture may hold.
struct DecodeLimits {
    // The size a file may declare: beyond it the file is refused (TooLarge).
    // A decoder that holds the whole image at the file's size holds at most
    // this (256 MB of RGBA).
    std::uint32_t maxSide = 16384;
    std::uint64_t maxPixels = 8192ull * 8192ull;
    // The picture handed over: a larger image is reduced by halving both its
    // sides (a box filter) until its sides are at most `fitSide` (the GL's
    // GL_MAX_TEXTURE_SIZE) and its texture, each side taken to the power of
    // two it is uploaded at, at most `fitPixels` texels. JPEG, PNG (but
    // interlaced) and RLE BMP files are reduced while they are decoded;
    // decodeBmp's other kinds and decodeTga give the file's own size, for
    // reduceToFit: stb_image holds a picture whole, within maxPixels (an RLE
    // TGA may declare far more pixels than its bytes; it is still bounded so).
    std::uint32_t fitSide = 0xFFFFFFFFu;
    std::uint64_t fitPixels = ~std::uint64_t{0};

    bool allow(std::uint64_t width, std::uint64_t height) const {
        return width <= maxSide && height <= maxSide && width * height <= maxPixels;
    }
    // The power of two by which both sides of a `width` x `height` image
    // are divided (rounding up) to fit: 1 when it fits as it is. Never
    // more than the longer side, which gives a single pixel.
    std::uint32_t reduction(std::uint32_t width, std::uint32_t height) const;
};

// The side a texture of `side` pixels is uploaded at: the power of two
// nearest to it, halfway going up (as GLU would scale it), at least 1.
std::uint64_t uploadedSide(std::uint64_t side);
// `side` divided by `factor`, rounding up: a partial block is a pixel too.
inline std::uint32_t reducedSide(std::uint32_t side, std::uint32_t factor) {
    return static_cast<std::uint32_t>((std::uint64_t(side) + factor - 1) / factor);
}

struct DecodedImage {
    enum class Status {
        Decoded,
        PartlyDecoded,  // the data ended early; the rest of the image is filled in (JPEG)
        Truncated,      // the data ended before the image did; refused
        NotReadable,    // not an image of its kind, or damaged
        TooLarge,       // `width` x `height` (as declared) beyond DecodeLimits, or no memory for it
    };
    Status status = Status::NotReadable;
    // The size of the pixels handed over; when TooLarge, the size declared.
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // The size the file declares: larger than `width` x `height` when reduced.
    std::uint32_t sourceWidth = 0;
    std::uint32_t sourceHeight = 0;
    int channels = 0;  // 3: red, green, blue; 4: with alpha
    // width * height * channels bytes, rows unpadded, bottom row first (as
    // OpenGL takes them). Meaningful when Decoded or PartlyDecoded.
    PixelBytes pixels;
};

// The kind a file's first bytes tell: PNG and JPEG signatures, "BM".
// TGA files have no signature and are Unknown here.
enum class ContentKind { Unknown, Png, Jpeg, Bmp };
ContentKind contentKind(const unsigned char* data, std::size_t size);

// Box-filters the rows of a `width` x `height` image as they come, so that
// only one row of sums is held beside the reduced picture. A pixel of the
// picture is the rounded mean of the block of `factor` x `factor` pixels it
// stands for, blocks counted from the top left (fewer pixels in those at the
// right and bottom edges), whichever way the rows come.
class RowReducer {
public:
    // Sets aside the reduced picture in `image` (its pixels, width, height
    // and channels); rows are then given top first when `topFirst`, bottom
    // first otherwise. False when there is no memory for it.
    bool start(DecodedImage& image, std::uint32_t width, std::uint32_t height, int channels, std::uint32_t factor,
               bool topFirst);
    // The next row: `width` pixels of `channels` bytes.
    void addRow(const unsigned char* row);
    // Rows never given (a decoder that stopped early) count as black.
    void finish();

private:
    std::uint32_t blockOf(std::uint32_t row) const;  // the reduced row, counted from the top
    void flush(std::uint32_t block);
    DecodedImage* image_ = nullptr;
    std::uint32_t width_ = 0, height_ = 0, factor_ = 1, rowsIn_ = 0, blockRows_ = 0;
    int channels_ = 0;
    bool topFirst_ = true;
    std::vector<std::uint64_t> sums_;
};

// Reduces a Decoded or PartlyDecoded picture that does not fit `limits`
// (`fitSide`, `fitPixels`) to one that does; any other is left as it is.
// A picture for which there is no memory becomes TooLarge.
void reduceToFit(DecodedImage& image, const DecodeLimits& limits);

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
