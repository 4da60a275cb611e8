// What the BMP and TGA loaders share: the load sequence around the mapped
// file, the bounds check of the pixel rows, the OpenGL upload and the console
// lines. Each loader only reads its own header into an ImageLayout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_bytes.h"
#include "texture/byte_view.h"

namespace texture {

// The words that tell the two loaders' console lines apart.
struct LoaderWords {
    std::string_view tag;   // "[BMP]"
    std::string_view kind;  // "BMP"
};

// The line for a file that could not be read; `status` is not Read. A read
// that failed keeps the classic loaders' line for a mapping that failed.
std::string openFailureMessage(const LoaderWords& words, platform::FileBytes::Status status,
                               std::string_view fileName);
std::string invalidFormatMessage(const LoaderWords& words, std::string_view fileName);  // two lines
std::string invalidDepthMessage(const LoaderWords& words, std::string_view fileName);
std::string truncatedMessage(const LoaderWords& words, std::string_view fileName);
std::string mipmapFailureMessage(const LoaderWords& words, std::string_view fileName);
std::string loadedMessage(const LoaderWords& words, std::string_view fileName);

// The OpenGL formats of one pixel depth: blue-first pixels of unsigned bytes.
struct PixelFormat {
    unsigned internalFormat = 0;  // GL_RGB or GL_RGBA
    unsigned pixelFormat = 0;     // GL_BGR_EXT or GL_BGRA_EXT
    std::uint32_t bytesPerPixel = 0;
};

// 24 and 32 bits per pixel have a format; every other depth has none.
std::optional<PixelFormat> formatForDepth(std::uint32_t bitsPerPixel);

// Where an image's pixel rows lie in its file, as OpenGL steps through them.
struct PixelRows {
    std::uint64_t offset = 0;  // of the first row, from the start of the file
    std::uint64_t width = 0;   // pixels in a row
    std::uint64_t count = 0;   // rows
    std::uint32_t bytesPerPixel = 0;
    std::uint32_t alignment = 1;  // each row is padded to a multiple of this many bytes

    std::uint64_t stride() const {
        const std::uint64_t bytes = width * bytesPerPixel;  // at most 2^32 * 4: no overflow
        return (bytes + alignment - 1) / alignment * alignment;
    }
};

// True when the first row starts inside the file and every row, padding
// included, ends inside it. Never overflows, whatever the header claims.
bool rowsFit(const PixelRows& rows, std::size_t fileSize);

// What a loader makes of its header.
struct ImageLayout {
    enum class Verdict { Accepted, ShortHeader, InvalidFormat, InvalidDepth };
    Verdict verdict = Verdict::ShortHeader;
    // The rest is meaningful when Accepted.
    PixelFormat format;
    PixelRows rows;
    // The size handed to GLU, which rejects sizes below 1 on its own.
    std::int64_t width = 0;
    std::int64_t height = 0;
    bool topDown = false;  // rows stored top row first
};

// One whole load: reads `fileName`, lets `readHeader` judge the bytes, then
// refuses, or uploads into `textureName`, and prints the outcome. A refused
// file gets no OpenGL call; the file's bytes are let go before the final line.
void loadTexture(const LoaderWords& words, const char* fileName, std::uint32_t textureName,
                 const std::function<ImageLayout(const ByteView&)>& readHeader);

// Binds `textureName`, sets repeat wrapping, linear mipmapped filtering and
// the modulate texture environment, then builds every mipmap level from
// `pixels`, rows padded to `alignment` bytes. Pixel-store state is restored.
// False when GLU could not build the mipmaps.
bool uploadMipmaps(std::uint32_t textureName, const PixelFormat& format, int width, int height,
                   int alignment, const unsigned char* pixels);

}  // namespace texture
