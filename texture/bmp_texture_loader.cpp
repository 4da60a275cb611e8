#include "texture/bmp_texture_loader.h"

#include "texture/texture_upload.h"

namespace {

using texture::ImageLayout;

constexpr texture::LoaderWords kWords{"[BMP]", "BMP"};
constexpr std::uint64_t kHeaderSize = 54;  // 14-byte file header, 40-byte information header
constexpr std::uint16_t kSignature = 0x4D42;  // "BM" read little-endian

}  // namespace

namespace texture {

ImageLayout readBmpHeader(const ByteView& file, BmpTextureLoader* fields) {
    ImageLayout layout;
    if (!file.has(0, kHeaderSize)) return layout;  // ShortHeader
    const std::uint16_t signature = file.u16(0);
    // 2: file size, 6 and 8: reserved
    const std::uint32_t pixelOffset = file.u32(10);
    // 14: information header size; the fields below are read where the
    // 40-byte header keeps them, whatever it says
    const std::int32_t width = file.i32(18);
    const std::int32_t height = file.i32(22);
    // 26: planes
    const std::uint32_t bitsPerPixel = file.u16(28);
    const std::uint32_t compression = file.u32(30);
    // 34: image size, 38 and 42: resolution, 46: colours used, 50: important colours
    if (fields != nullptr) {
        fields->width = width;
        fields->height = height;
        fields->bitsPerPixel = bitsPerPixel;
    }

    if (signature != kSignature || compression != 0) {
        layout.verdict = ImageLayout::Verdict::InvalidFormat;
        return layout;
    }
    const auto format = formatForDepth(bitsPerPixel);
    if (!format) {
        layout.verdict = ImageLayout::Verdict::InvalidDepth;
        return layout;
    }
    layout.verdict = ImageLayout::Verdict::Accepted;
    layout.format = *format;
    layout.topDown = height < 0;
    layout.width = width;
    layout.height = layout.topDown ? -std::int64_t(height) : height;
    layout.rows.offset = pixelOffset;
    // A width below 1 is left for GLU to reject; no row is read then.
    layout.rows.width = width > 0 ? std::uint64_t(width) : 0;
    layout.rows.count = std::uint64_t(layout.height);
    layout.rows.bytesPerPixel = format->bytesPerPixel;
    layout.rows.alignment = 4;  // rows are padded to four bytes in the file
    return layout;
}

}  // namespace texture

BmpTextureLoader::BmpTextureLoader(const char* fileName, std::uint32_t textureName) {
    texture::loadTexture(kWords, fileName, textureName,
                         [this](const texture::ByteView& file) { return texture::readBmpHeader(file, this); });
}
