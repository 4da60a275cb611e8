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

#include <algorithm>

#include "texture/byte_view.h"
#include "texture/stb_decode.h"

namespace texture {

namespace {

constexpr std::uint64_t kHeaderSize = 18;

// Whether the file holds every byte stb_image's TGA decoder reads from it,
// walked as it reads them: the header, the image ID, for a colour-mapped
// file the bytes it skips (the map's first entry number) and the map, then
// the pixels. Uncompressed, those are width x height pixels; run-length
// coded, a packet's count byte, then one pixel for a run or its pixels for a
// literal packet, packets clipped at the image's last pixel. A pixel or a
// map entry of 15 or 16 bits takes 2 bytes. Called once stb_image has taken
// the header.
bool holdsEveryByteRead(const unsigned char* data, std::size_t size) {
    const ByteView file(data, size);
    if (!file.has(0, kHeaderSize)) return false;
    const std::uint64_t idLength = file.u8(0);
    const bool colourMapped = file.u8(1) != 0;
    const bool runLength = file.u8(2) >= 8;
    const std::uint64_t firstEntry = file.u16(3);
    const std::uint64_t entries = file.u16(5);
    const std::uint64_t entryBytes = (file.u8(7) + 7u) / 8u;
    const std::uint64_t pixels = std::uint64_t(file.u16(12)) * file.u16(14);
    const std::uint64_t pixelBytes = (file.u8(16) + 7u) / 8u;  // an index when colour-mapped
    std::uint64_t at = kHeaderSize + idLength;
    if (colourMapped) at += firstEntry + entries * entryBytes;
    if (!runLength) return file.has(at, pixels * pixelBytes);
    for (std::uint64_t done = 0; done < pixels;) {
        if (!file.has(at, 1)) return false;
        const unsigned packet = file.u8(at);
        const std::uint64_t count = std::min<std::uint64_t>(1 + (packet & 0x7F), pixels - done);
        const std::uint64_t bytes = (packet & 0x80) != 0 ? pixelBytes : count * pixelBytes;
        if (!file.has(at + 1, bytes)) return false;
        at += 1 + bytes;
        done += count;
    }
    return true;
}

}  // namespace

DecodedImage decodeTga(const unsigned char* data, std::size_t size, const DecodeLimits& limits) {
    return detail::decodeThroughStb(data, size, limits, holdsEveryByteRead, stbi_info_from_memory,
                                    stbi_load_from_memory, stbi_image_free);
}

}  // namespace texture
