// What the BMP and TGA decoders that go through stb_image share. Each of
// them compiles its own copy of stb_image restricted to its one format
// (STBI_ONLY_BMP or STBI_ONLY_TGA, memory input only), so neither reaches
// stb_image's other decoders; the caller passes that copy's functions.
//
// stb_image 2.27 does not report a read past the end of its input: its byte
// reads give 0 there, and a failed block read leaves the pixels it was to
// fill as they were, uninitialised heap memory (CVE-2023-45663, TGA). So each
// caller also says whether the file holds every byte the decoder will read,
// worked out from the header the way stb_image reads it, and a file that
// does not is refused as truncated before stb_image sees it.
#pragma once

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include "texture/map_decode.h"

namespace texture::detail {

// The header is read first (`info`), and the size judged against `limits`
// and the bytes against `holdsAll` before `load` sets memory aside.
// stb_image gives rows top first.
template <typename HoldsAll, typename Info, typename Load, typename Free>
DecodedImage decodeThroughStb(const unsigned char* data, std::size_t size, const DecodeLimits& limits,
                              HoldsAll holdsAll, Info info, Load load, Free release) {
    using Status = DecodedImage::Status;
    DecodedImage image;
    if (size > std::size_t(INT_MAX)) {
        image.status = Status::TooLarge;
        return image;
    }
    int width = 0;
    int height = 0;
    int components = 0;
    if (!info(data, static_cast<int>(size), &width, &height, &components) || width <= 0 || height <= 0) {
        image.status = Status::NotReadable;
        return image;
    }
    image.width = static_cast<std::uint32_t>(width);
    image.height = static_cast<std::uint32_t>(height);
    if (!limits.allow(image.width, image.height)) {
        image.status = Status::TooLarge;
        return image;
    }
    if (!holdsAll(data, size)) {
        image.status = Status::Truncated;
        return image;
    }
    const int channels = components == 2 || components == 4 ? 4 : 3;
    int loadedWidth = 0;
    int loadedHeight = 0;
    int loadedComponents = 0;
    unsigned char* pixels = load(data, static_cast<int>(size), &loadedWidth, &loadedHeight, &loadedComponents, channels);
    if (pixels == nullptr) {
        image.status = Status::NotReadable;
        return image;
    }
    if (loadedWidth != width || loadedHeight != height) {
        release(pixels);
        image.status = Status::NotReadable;
        return image;
    }
    const std::size_t stride = std::size_t(width) * channels;
    try {
        image.pixels.resize(stride * std::size_t(height));
    } catch (const std::bad_alloc&) {
        release(pixels);
        image.status = Status::TooLarge;
        return image;
    }
    for (int y = 0; y < height; ++y) {
        std::memcpy(image.pixels.data() + stride * std::size_t(height - 1 - y), pixels + stride * std::size_t(y), stride);
    }
    release(pixels);
    image.channels = channels;
    image.status = Status::Decoded;
    return image;
}

}  // namespace texture::detail
