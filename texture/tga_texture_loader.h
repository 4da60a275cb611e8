// Loads an uncompressed true-colour 24- or 32-bit Truevision TGA file into a
// texture object.
#pragma once

#include <cstdint>

#include "texture/texture_upload.h"

class TgaTextureLoader {
public:
    // Does the whole load and prints its outcome. Needs a current GL context.
    TgaTextureLoader(const char* fileName, std::uint32_t textureName);

    // From the header, as soon as the file is mapped.
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t bitsPerPixel = 0;
};

namespace texture {

// What the loader makes of a file's header, without loading it; the
// header's fields go to `fields` when it is not null.
ImageLayout readTgaHeader(const ByteView& file, TgaTextureLoader* fields);

}  // namespace texture
