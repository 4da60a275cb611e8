// Map files of the kinds the modern maps read, written in code for the
// tests, the fuzz seeds and the benchmark: PNG through libpng, JPEG through
// libjpeg, and the BMP and TGA kinds the classic loaders refuse byte by byte.
// Every writer takes a picture as tools/writers holds it (blue, green, red
// (alpha), bottom row first) and stores it the way its format does.
#pragma once

#include "tools/writers/image_writer.h"

namespace map_files {

using writers::Bytes;
using writers::Picture;

enum class PngKind {
    Grey1, Grey2, Grey4, Grey8, Grey16,  // the red channel
    GreyAlpha8, GreyAlpha16,
    Palette1, Palette2, Palette4, Palette8,  // with a tRNS chunk when any alpha is below 255
    Rgb8, Rgb16,
    RgbKey8,  // RGB with one transparent colour (tRNS): the picture's first pixel's
    Rgba8, Rgba16,
};

// 16-bit samples hold c * 257 + 100 (c below 255), which scales back to c.
Bytes pngFile(const Picture& picture, PngKind kind, bool interlaced = false);
// Baseline or progressive, grey (the red channel) or colour, 4:4:4 unless `subsampled`.
Bytes jpegFile(const Picture& picture, bool grey, bool progressive, int quality = 95, bool subsampled = false);

// A CMYK JPEG stored inverted, as Adobe's tools write one (and write an
// Adobe marker saying so): cyan, magenta and yellow hold the picture's red,
// green and blue, and black holds `black` everywhere, so the picture shows
// dimmed by black / 255.
Bytes jpegCmyk(const Picture& picture, std::uint8_t black);

// A progressive colour JPEG of 1 + 3 x 63 x 3 = 568 scans: each component's
// each coefficient band first sent in three steps of precision. Valid, and
// more than any real file holds.
Bytes jpegManyScans(const Picture& picture);

// BMP: 8-bit (or 4-bit) palette, uncompressed; RLE8 and RLE4 with runs,
// literal strings and end-of-line codes; 16-bit 5-5-5.
Bytes bmpPalette(const Picture& picture, int bits);
Bytes bmpRle(const Picture& picture, int bits);
Bytes bmp16(const Picture& picture);
// TGA: RLE true colour (24 or 32 bits, as the picture), colour-mapped with
// 24-bit entries (RLE or not), grey (the red channel), 16-bit 5-5-5.
Bytes tgaRle(const Picture& picture);
Bytes tgaColourMapped(const Picture& picture, bool rle);
Bytes tgaGrey(const Picture& picture);
Bytes tga16(const Picture& picture);

// Recomputes the CRC of every chunk after `from` bytes changed in place;
// without it, a patched PNG is refused for its checksum.
void fixPngCrcs(Bytes& png);

}  // namespace map_files
