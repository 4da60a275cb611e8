// Uncompressed BMP and TGA images from a picture held as rows of BGR(A)
// pixels, first row = bottom of the picture (the order both formats store).
#pragma once

#include <cstdint>

#include "tools/writers/byte_writer.h"

namespace writers {

struct Picture {
    int width = 0;
    int height = 0;
    int bytesPerPixel = 3;  // 3: blue, green, red; 4: blue, green, red, alpha
    Bytes pixels;           // width * height * bytesPerPixel, rows unpadded

    Picture() = default;
    Picture(int w, int h, int bpp) : width(w), height(h), bytesPerPixel(bpp), pixels(std::size_t(w) * h * bpp) {}
    std::uint8_t* at(int x, int y) { return &pixels[(std::size_t(y) * width + x) * bytesPerPixel]; }
    void set(int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) {
        std::uint8_t* p = at(x, y);
        p[0] = b;
        p[1] = g;
        p[2] = r;
        if (bytesPerPixel == 4) p[3] = a;
    }
};

// A 54-byte-header BMP, rows padded to four bytes.
Bytes bmpFile(const Picture& picture);
// An 18-byte-header true-colour TGA (image type 2), no ID field, rows
// unpadded, bottom-left origin.
Bytes tgaFile(const Picture& picture);

}  // namespace writers
