// Loads an uncompressed 24- or 32-bit Windows bitmap into a texture object.
#pragma once

#include <cstdint>

#include "texture/texture_upload.h"

class BmpTextureLoader {
public:
    // Does the whole load and prints its outcome. Needs a current GL context.
    BmpTextureLoader(const char* fileName, std::uint32_t textureName);

    // From the information header, as soon as the file is mapped.
    std::int32_t width = 0;
    std::int32_t height = 0;  // negative for rows stored top row first
    std::uint32_t bitsPerPixel = 0;
};

namespace texture {

// What the loader makes of a file's header, without loading it; the
// header's fields go to `fields` when it is not null.
ImageLayout readBmpHeader(const ByteView& file, BmpTextureLoader* fields);

}  // namespace texture
