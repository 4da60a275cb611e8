// The TGA files the classic loader refuses, through stb_image's TGA decoder
// alone: colour-mapped, grey, 15/16-bit and RLE-compressed files.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_TGA
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_MAX_DIMENSIONS 16384
#include <stb_image.h>

#include "texture/stb_decode.h"

namespace texture {

DecodedImage decodeTga(const unsigned char* data, std::size_t size, const DecodeLimits& limits) {
    return detail::decodeThroughStb(data, size, limits, stbi_info_from_memory, stbi_load_from_memory, stbi_image_free);
}

}  // namespace texture
