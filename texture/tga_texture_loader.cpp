#include "texture/tga_texture_loader.h"

#include "texture/texture_upload.h"

namespace {

using texture::ImageLayout;

constexpr texture::LoaderWords kWords{"[TGA]", "TGA"};
constexpr std::uint64_t kHeaderSize = 18;
constexpr std::uint8_t kColourMapped = 1;  // colour map type
constexpr std::uint8_t kTrueColour = 2;    // image type: uncompressed true-colour

}  // namespace

namespace texture {

ImageLayout readTgaHeader(const ByteView& file, TgaTextureLoader* fields) {
    ImageLayout layout;
    if (!file.has(0, kHeaderSize)) return layout;  // ShortHeader
    // 0: image ID length, not used: the pixels are taken from offset 18
    const std::uint8_t colourMapType = file.u8(1);
    const std::uint8_t imageType = file.u8(2);
    // 3: first colour map entry, 5: colour map length, 7: entry size,
    // 8 and 10: origin
    const std::uint32_t width = file.u16(12);
    const std::uint32_t height = file.u16(14);
    const std::uint32_t bitsPerPixel = file.u8(16);
    // 17: descriptor; neither the origin nor the alpha bits are used
    if (fields != nullptr) {
        fields->width = width;
        fields->height = height;
        fields->bitsPerPixel = bitsPerPixel;
    }

    if (colourMapType == kColourMapped || imageType != kTrueColour) {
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
    layout.width = width;
    layout.height = height;
    layout.rows.offset = kHeaderSize;
    layout.rows.width = width;
    layout.rows.count = height;
    layout.rows.bytesPerPixel = format->bytesPerPixel;
    layout.rows.alignment = 1;  // rows lie unpadded in the file
    return layout;
}

}  // namespace texture

TgaTextureLoader::TgaTextureLoader(const char* fileName, std::uint32_t textureName) {
    texture::loadTexture(kWords, fileName, textureName,
                         [this](const texture::ByteView& file) { return texture::readTgaHeader(file, this); });
}
