/*
 * Builds image files in memory from a Picture, whose rows lie bottom first with blue before green
 * and red. PNG goes through libpng and JPEG through libjpeg, while BMP and TGA are written byte by
 * byte. Most encoders read colours through one accessor that hides the row and channel order;
 * paletted ones first number the distinct colours and then write those numbers. The encoders share
 * no state, so they can be called in any order. The CRC repair works on a PNG whose bytes were
 * changed after it was built.
 */
#include "tests/texture/map_files.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <jpeglib.h>
#include <zlib.h>

#include "tools/writers/byte_writer.h"

namespace map_files {

namespace {

// Four bytes without padding, so memcmp sees just the channels. The ordering serves only as the
// key order of std::map; palette order comes from elsewhere.
struct Rgba {
    std::uint8_t r, g, b, a;
    bool operator<(const Rgba& o) const {
        return std::memcmp(this, &o, sizeof *this) < 0;
    }
};

Rgba pixel(const Picture& p, int x, int y) {  // y from the top
    // Rows are packed without padding. In a 5 x 4 picture of 3 bytes a pixel, (2, 1) lies at ((4 -
    // 1 - 1) x 5 + 2) x 3 = 36. The bytes are then swapped from blue-first to red-first.
    const std::uint8_t* q = &p.pixels[(std::size_t(p.height - 1 - y) * p.width + x) * p.bytesPerPixel];
    return {q[2], q[1], q[0], p.bytesPerPixel == 4 ? q[3] : std::uint8_t(255)};
}

// Times 257 repeats the byte, and the added 100 makes the low byte differ: 0x12 becomes 0x1276.
// Rounding to the nearest 8-bit value gives `c` back, as 100 is under half of 257, but taking the
// high byte alone gives c + 1 from 156 upwards. 255 gets no addition, which would overflow 16
// bits.
std::uint16_t wide(std::uint8_t c) { return static_cast<std::uint16_t>(c * 257 + (c < 255 ? 100 : 0)); }

// The palette of a picture's colours, in first-seen order (at most 256).
std::vector<Rgba> paletteOf(const Picture& p, std::map<Rgba, int>& index) {
    std::vector<Rgba> colours;
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            const Rgba c = pixel(p, x, y);
            // emplace leaves an existing entry alone, so a colour keeps its first number, which is
            // also its place in `colours`. This needs `index` to be empty on entry.
            if (index.emplace(c, int(colours.size())).second) colours.push_back(c);
        }
    }
    if (colours.size() > 256) throw std::invalid_argument("more than 256 colours");
    return colours;
}

// libpng delivers the file in pieces; each is appended to the Bytes registered through
// png_set_write_fn.
void onPngWrite(png_structp png, png_bytep data, png_size_t size) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + size);
}
void onPngFlush(png_structp) {}
// A libpng error handler must not return. The exception leaves the failing call and ends up in the
// catch of pngFile, which relies on a libpng whose C frames let exceptions through.
[[noreturn]] void onPngError(png_structp, png_const_charp message) { throw std::runtime_error(message); }

}  // namespace

// Picks colour type and depth, packs the rows itself, then lets libpng write the chunks. Grey
// kinds take the red channel alone. The caller must keep paletted pictures within the depth: 2
// colours for Palette1, 4 for Palette2, 16 for Palette4.
Bytes pngFile(const Picture& picture, PngKind kind, bool interlaced) {
    int colourType = PNG_COLOR_TYPE_RGB;
    int depth = 8;
    switch (kind) {
    case PngKind::Grey1: colourType = PNG_COLOR_TYPE_GRAY, depth = 1; break;
    case PngKind::Grey2: colourType = PNG_COLOR_TYPE_GRAY, depth = 2; break;
    case PngKind::Grey4: colourType = PNG_COLOR_TYPE_GRAY, depth = 4; break;
    case PngKind::Grey8: colourType = PNG_COLOR_TYPE_GRAY; break;
    case PngKind::Grey16: colourType = PNG_COLOR_TYPE_GRAY, depth = 16; break;
    case PngKind::GreyAlpha8: colourType = PNG_COLOR_TYPE_GRAY_ALPHA; break;
    case PngKind::GreyAlpha16: colourType = PNG_COLOR_TYPE_GRAY_ALPHA, depth = 16; break;
    case PngKind::Palette1: colourType = PNG_COLOR_TYPE_PALETTE, depth = 1; break;
    case PngKind::Palette2: colourType = PNG_COLOR_TYPE_PALETTE, depth = 2; break;
    case PngKind::Palette4: colourType = PNG_COLOR_TYPE_PALETTE, depth = 4; break;
    case PngKind::Palette8: colourType = PNG_COLOR_TYPE_PALETTE; break;
    // Both keep the defaults above; RgbKey8 differs only by the transparent colour added before
    // the header is written.
    case PngKind::Rgb8: case PngKind::RgbKey8: break;
    case PngKind::Rgb16: depth = 16; break;
    case PngKind::Rgba8: colourType = PNG_COLOR_TYPE_RGB_ALPHA; break;
    case PngKind::Rgba16: colourType = PNG_COLOR_TYPE_RGB_ALPHA, depth = 16; break;
    }
    // Samples of each row, packed as the file stores them.
    std::map<Rgba, int> index;
    std::vector<Rgba> palette;
    if (colourType == PNG_COLOR_TYPE_PALETTE) palette = paletteOf(picture, index);
    std::vector<Bytes> rows(std::size_t(picture.height));
    for (int y = 0; y < picture.height; ++y) {
        Bytes& row = rows[std::size_t(y)];
        int bitsUsed = 0;
        auto putBits = [&](unsigned value) {  // for depths below 8
            // The first sample takes the highest bits. At depth 2 the values 1, 2, 3 shift by 6, 4
            // and 2 and give 0x6C. The bit count restarts with each row, so a row begins on a new
            // byte and its unused last bits stay zero.
            if (bitsUsed % 8 == 0) row.push_back(0);
            row.back() = static_cast<std::uint8_t>(row.back() | value << (8 - depth - bitsUsed % 8));
            bitsUsed += depth;
        };
        auto put = [&](std::uint8_t c) {
            if (depth == 16) {
                // PNG stores 16-bit samples high byte first.
                row.push_back(static_cast<std::uint8_t>(wide(c) >> 8));
                row.push_back(static_cast<std::uint8_t>(wide(c)));
            } else if (depth == 8) {
                row.push_back(c);
            } else {
                // Keeps the top bits of the sample: at depth 2, 200 >> 6 gives 3.
                putBits(c >> (8 - depth));
            }
        };
        for (int x = 0; x < picture.width; ++x) {
            const Rgba c = pixel(picture, x, y);
            switch (colourType) {
            case PNG_COLOR_TYPE_GRAY: put(c.r); break;
            case PNG_COLOR_TYPE_GRAY_ALPHA: put(c.r), put(c.a); break;
            case PNG_COLOR_TYPE_PALETTE:
                // Indices bypass put(), which below depth 8 would shift their low bits away: index
                // 1 at depth 4 would turn into 0.
                if (depth == 8) row.push_back(static_cast<std::uint8_t>(index[c]));
                else putBits(static_cast<unsigned>(index[c]));
                break;
            case PNG_COLOR_TYPE_RGB: put(c.r), put(c.g), put(c.b); break;
            default: put(c.r), put(c.g), put(c.b), put(c.a); break;
            }
        }
    }
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, onPngError, nullptr);
    png_infop info = png_create_info_struct(png);
    try {
        png_set_write_fn(png, &out, onPngWrite, onPngFlush);
        png_set_IHDR(png, info, png_uint_32(picture.width), png_uint_32(picture.height), depth, colourType,
                     interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        if (colourType == PNG_COLOR_TYPE_PALETTE) {
            std::vector<png_color> colours;
            std::vector<png_byte> alphas;
            bool anyAlpha = false;
            for (const Rgba& c : palette) {
                colours.push_back({c.r, c.g, c.b});
                alphas.push_back(c.a);
                anyAlpha = anyAlpha || c.a != 255;
            }
            png_set_PLTE(png, info, colours.data(), int(colours.size()));
            // An opaque palette gets no tRNS chunk at all, so such a file carries no transparency
            // for a reader to find.
            if (anyAlpha) png_set_tRNS(png, info, alphas.data(), int(alphas.size()), nullptr);
        }
        if (kind == PngKind::RgbKey8) {
            // The top-left pixel's colour becomes the key, so the other pixels of that colour
            // count as transparent too. The picture must have at least one pixel.
            const Rgba first = pixel(picture, 0, 0);
            png_color_16 key{};
            key.red = first.r, key.green = first.g, key.blue = first.b;
            png_set_tRNS(png, info, nullptr, 0, &key);
        }
        // Writes the chunks set so far, so the palette and transparency have to be in place by
        // now.
        png_write_info(png, info);
        std::vector<png_bytep> pointers;
        // libpng gets pointers into `rows`, which must stay unchanged until the image is written.
        // For Adam7, png_write_image makes the passes itself from these same full rows.
        for (Bytes& row : rows) pointers.push_back(row.data());
        png_write_image(png, pointers.data());
        png_write_end(png, nullptr);
    } catch (...) {
        // Releases libpng's memory before the error goes on to the caller.
        png_destroy_write_struct(&png, &info);
        throw;
    }
    png_destroy_write_struct(&png, &info);
    return out;
}

namespace {

struct JpegSettings {
    J_COLOR_SPACE space = JCS_RGB;  // grey (the red channel), RGB, or CMYK with `black`
    bool progressive = false;
    int quality = 95;
    bool subsampled = false;  // else every component at full resolution
    // Borrowed: the vector must outlive the compressJpeg call. A script given here replaces the
    // one that `progressive` sets up.
    const std::vector<jpeg_scan_info>* scans = nullptr;
    // The K sample given to every pixel; read only for CMYK.
    std::uint8_t black = 255;
};

Bytes compressJpeg(const Picture& picture, const JpegSettings& settings) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    // The error manager has to be in place before jpeg_create_compress, which may already report
    // through it. The standard one ends the process on a fatal error, so no failure comes back to
    // the caller.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    // A null buffer of size 0 makes libjpeg allocate the output and grow it as needed.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(picture.width);
    info.image_height = JDIMENSION(picture.height);
    info.input_components = settings.space == JCS_GRAYSCALE ? 1 : settings.space == JCS_CMYK ? 4 : 3;
    info.in_color_space = settings.space;
    // Reads the colour space set above, and resets the quality, sampling and scan settings, so it
    // must come before the changes below.
    jpeg_set_defaults(&info);  // CMYK is stored as CMYK, with an Adobe marker
    jpeg_set_quality(&info, settings.quality, TRUE);
    if (!settings.subsampled) {
        for (int c = 0; c < info.num_components; ++c) {
            // The defaults for RGB input store the chroma at half resolution both ways; equal
            // factors keep every component at full size.
            info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
        }
    }
    if (settings.progressive) jpeg_simple_progression(&info);
    if (settings.scans != nullptr) {
        info.scan_info = settings.scans->data();
        info.num_scans = int(settings.scans->size());
    }
    jpeg_start_compress(&info, TRUE);
    Bytes row;
    for (int y = 0; y < picture.height; ++y) {
        row.clear();
        for (int x = 0; x < picture.width; ++x) {
            const Rgba c = pixel(picture, x, y);
            const std::uint8_t all[] = {c.r, c.g, c.b, settings.black};
            // Only the first input_components values go in: red alone for grey, three for RGB, and
            // all four for CMYK, where red, green and blue serve unchanged as C, M and Y.
            row.insert(row.end(), all, all + info.input_components);
        }
        JSAMPROW pointer = row.data();
        jpeg_write_scanlines(&info, &pointer, 1);
    }
    // Flushes the last data and sets `buffer` and `size` to their final values, so they may be
    // read only after this.
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    Bytes out(buffer, buffer + size);
    // jpeg_destroy_compress leaves the output buffer to the caller, who has to free it once it is
    // copied.
    std::free(buffer);
    return out;
}

}  // namespace

Bytes jpegFile(const Picture& picture, bool grey, bool progressive, int quality, bool subsampled) {
    return compressJpeg(picture, {.space = grey ? JCS_GRAYSCALE : JCS_RGB,
                                  .progressive = progressive,
                                  .quality = quality,
                                  .subsampled = subsampled});
}

Bytes jpegCmyk(const Picture& picture, std::uint8_t black) {
    return compressJpeg(picture, {.space = JCS_CMYK, .black = black});
}

// Builds a valid progressive file with as many passes as this scheme gives: one DC scan, then 3
// components x 63 coefficients x 3 precision steps, 568 scans in all. A progressive AC scan may
// hold just one component, while the DC scan can carry all three.
Bytes jpegManyScans(const Picture& picture) {
    std::vector<jpeg_scan_info> scans;
    jpeg_scan_info dc{};
    dc.comps_in_scan = 3;
    dc.component_index[0] = 0, dc.component_index[1] = 1, dc.component_index[2] = 2;
    scans.push_back(dc);  // all DC coefficients at full precision
    for (int component = 0; component < 3; ++component) {
        for (int band = 1; band < 64; ++band) {
            // The first pass leaves out the two lowest bits and the next two add one bit each.
            // Every Ah must equal the Al of the pass before, so the order is fixed.
            for (const auto& [ah, al] : {std::pair{0, 2}, std::pair{2, 1}, std::pair{1, 0}}) {
                jpeg_scan_info scan{};
                scan.comps_in_scan = 1;
                scan.component_index[0] = component;
                scan.Ss = band, scan.Se = band, scan.Ah = ah, scan.Al = al;
                scans.push_back(scan);
            }
        }
    }
    return compressJpeg(picture, {.progressive = true, .scans = &scans});
}

namespace {

// The 54-byte header of a BMP with `paletteSize` entries before the pixels.
writers::ByteWriter bmpHeader(const Picture& p, int bits, std::uint32_t compression, std::uint32_t paletteSize,
                              std::uint32_t pixelBytes) {
    writers::ByteWriter out;
    // The pixels follow a palette of four bytes an entry: 16 colours put them at 54 + 64 = 118.
    const std::uint32_t offset = 54 + paletteSize * 4;
    out.u8('B');
    out.u8('M');
    out.u32(offset + pixelBytes);
    out.u32(0);
    out.u32(offset);
    out.u32(40);
    out.i32(p.width);
    // A positive height announces the bottom row first, the order in which the callers lay out
    // their rows.
    out.i32(p.height);
    out.u16(1);
    out.u16(static_cast<std::uint16_t>(bits));
    out.u32(compression);
    out.u32(pixelBytes);
    out.u32(2835);
    out.u32(2835);
    out.u32(paletteSize);
    out.u32(0);
    return out;
}

// Palette indices, bottom row first.
std::vector<std::vector<int>> indexRows(const Picture& p, std::vector<Rgba>& palette) {
    std::map<Rgba, int> index;
    // Numbers are given from the top row down, although the rows are then returned from the bottom
    // up.
    palette = paletteOf(p, index);
    std::vector<std::vector<int>> rows;
    for (int y = p.height - 1; y >= 0; --y) {
        std::vector<int> row;
        for (int x = 0; x < p.width; ++x) row.push_back(index[pixel(p, x, y)]);
        rows.push_back(row);
    }
    return rows;
}

void putBmpPalette(writers::ByteWriter& out, const std::vector<Rgba>& palette) {
    // The fourth byte is reserved, so alpha is lost here; colours that differ only in alpha take
    // two entries that look the same.
    for (const Rgba& c : palette) out.u8(c.b), out.u8(c.g), out.u8(c.r), out.u8(0);
}

}  // namespace

// Any `bits` other than 8 is packed as 4, which needs a picture of at most 16 colours.
Bytes bmpPalette(const Picture& picture, int bits) {
    std::vector<Rgba> palette;
    const auto rows = indexRows(picture, palette);
    Bytes pixels;
    for (const auto& row : rows) {
        const std::size_t start = pixels.size();
        for (std::size_t x = 0; x < row.size(); ++x) {
            if (bits == 8) {
                pixels.push_back(static_cast<std::uint8_t>(row[x]));
            } else if (x % 2 == 0) {
                // The left pixel takes the high half: indices 1, 2, 3 become 0x12 0x30, and two
                // zero bytes complete the row to four.
                pixels.push_back(static_cast<std::uint8_t>(row[x] << 4));
            } else {
                pixels.back() = static_cast<std::uint8_t>(pixels.back() | row[x]);
            }
        }
        while ((pixels.size() - start) % 4 != 0) pixels.push_back(0);
    }
    auto out = bmpHeader(picture, bits, 0, std::uint32_t(palette.size()), std::uint32_t(pixels.size()));
    putBmpPalette(out, palette);
    out.raw(pixels);
    return out.take();
}

// The size of the compressed data is known only at the end, so the pixels are encoded first and
// the header is written after them. Runs stop at the end of a row.
Bytes bmpRle(const Picture& picture, int bits) {
    std::vector<Rgba> palette;
    const auto rows = indexRows(picture, palette);
    Bytes pixels;
    for (const auto& row : rows) {
        std::size_t x = 0;
        while (x < row.size()) {
            std::size_t run = 1;
            while (x + run < row.size() && run < 255 && row[x + run] == row[x]) ++run;
            // The last one or two pixels go out as runs even when they differ, because after a
            // zero byte the values 0, 1 and 2 are codes and not counts.
            if (run >= 2 || row.size() - x < 3) {  // a run of one colour
                pixels.push_back(static_cast<std::uint8_t>(run));
                // A 4-bit run alternates between the two halves of its byte, so one colour fills
                // both: index 5 gives 0x55.
                pixels.push_back(static_cast<std::uint8_t>(bits == 8 ? row[x] : row[x] << 4 | row[x]));
                x += run;
                continue;
            }
            // A literal string up to the next pair of equal pixels.
            std::size_t count = 3;
            while (x + count < row.size() && count < 255 && row[x + count] != row[x + count - 1]) ++count;
            if (x + count < row.size() && row[x + count] == row[x + count - 1]) --count;
            pixels.push_back(0);
            pixels.push_back(static_cast<std::uint8_t>(count));
            Bytes literal;
            for (std::size_t i = 0; i < count; ++i) {
                if (bits == 8) literal.push_back(static_cast<std::uint8_t>(row[x + i]));
                else if (i % 2 == 0) literal.push_back(static_cast<std::uint8_t>(row[x + i] << 4));
                else literal.back() = static_cast<std::uint8_t>(literal.back() | row[x + i]);
            }
            // Literal data has to end on an even byte: three 8-bit pixels take four bytes.
            if (literal.size() % 2 != 0) literal.push_back(0);
            pixels.insert(pixels.end(), literal.begin(), literal.end());
            x += count;
        }
        pixels.push_back(0);  // end of line
        pixels.push_back(0);
    }
    pixels.push_back(0);  // end of bitmap
    pixels.push_back(1);
    auto out = bmpHeader(picture, bits, bits == 8 ? 1 : 2, std::uint32_t(palette.size()), std::uint32_t(pixels.size()));
    putBmpPalette(out, palette);
    out.raw(pixels);
    return out.take();
}

namespace {

std::uint16_t five(const Rgba& c) {
    // Five bits a channel with the top bit left zero: red 255, green 128 and blue 8 give 31 << 10
    // | 16 << 5 | 1 = 0x7E01.
    return static_cast<std::uint16_t>((c.r >> 3) << 10 | (c.g >> 3) << 5 | (c.b >> 3));
}

}  // namespace

Bytes bmp16(const Picture& picture) {
    Bytes pixels;
    for (int y = picture.height - 1; y >= 0; --y) {
        const std::size_t start = pixels.size();
        for (int x = 0; x < picture.width; ++x) {
            const std::uint16_t v = five(pixel(picture, x, y));
            // Low byte first. An odd width leaves two bytes to fill up to a multiple of four.
            pixels.push_back(static_cast<std::uint8_t>(v)), pixels.push_back(static_cast<std::uint8_t>(v >> 8));
        }
        while ((pixels.size() - start) % 4 != 0) pixels.push_back(0);
    }
    auto out = bmpHeader(picture, 16, 0, 0, std::uint32_t(pixels.size()));
    out.raw(pixels);
    return out.take();
}

namespace {

writers::ByteWriter tgaHeader(const Picture& p, std::uint8_t type, std::uint8_t bits, std::uint16_t mapLength,
                              std::uint8_t alphaBits) {
    writers::ByteWriter out;
    out.u8(0);
    // A map length above zero switches on the colour map and its 24-bit entries; zero leaves both
    // fields 0. The caller writes the map directly after this header.
    out.u8(mapLength > 0 ? 1 : 0);
    out.u8(type);
    out.u16(0);
    out.u16(mapLength);
    out.u8(mapLength > 0 ? 24 : 0);
    out.u16(0);
    out.u16(0);
    out.u16(static_cast<std::uint16_t>(p.width));
    out.u16(static_cast<std::uint16_t>(p.height));
    out.u8(bits);
    out.u8(alphaBits);  // bottom-left origin
    return out;
}

// Packets over `units` (one pixel's bytes each, bottom row first): runs of
// equal pixels as run packets, the rest as raw packets.
void putTgaPackets(writers::ByteWriter& out, const std::vector<Bytes>& units) {
    // The units form one list without row ends, so a packet may run from one row into the next.
    std::size_t i = 0;
    while (i < units.size()) {
        std::size_t run = 1;
        while (i + run < units.size() && run < 128 && units[i + run] == units[i]) ++run;
        if (run >= 2) {
            // The low seven bits hold the count less one: a run of 5 is 0x84, and the longest,
            // 128, is 0xFF.
            out.u8(static_cast<std::uint8_t>(0x80 | (run - 1)));
            out.raw(units[i]);
            i += run;
            continue;
        }
        // A raw packet stops before the next equal pair, which is left for a run packet. For A B C
        // C the count reaches 2, giving 0x01 A B and then 0x81 C. A single pixel is a valid packet
        // with count byte 0.
        std::size_t count = 1;
        while (i + count < units.size() && count < 128 &&
               !(i + count + 1 < units.size() && units[i + count] == units[i + count + 1]))
            ++count;
        out.u8(static_cast<std::uint8_t>(count - 1));
        for (std::size_t k = 0; k < count; ++k) out.raw(units[i + k]);
        i += count;
    }
}

}  // namespace

Bytes tgaRle(const Picture& picture) {
    const int bpp = picture.bytesPerPixel;
    auto out = tgaHeader(picture, 10, static_cast<std::uint8_t>(bpp * 8), 0, bpp == 4 ? 8 : 0);
    std::vector<Bytes> units;
    // The bytes are copied as they lie, since TGA true colour has the same blue-first order and
    // the header announces the same bottom-left origin.
    for (std::size_t i = 0; i < picture.pixels.size(); i += std::size_t(bpp))
        units.emplace_back(picture.pixels.begin() + std::ptrdiff_t(i), picture.pixels.begin() + std::ptrdiff_t(i) + bpp);
    putTgaPackets(out, units);
    return out.take();
}

Bytes tgaColourMapped(const Picture& picture, bool rle) {
    std::vector<Rgba> palette;
    const auto rows = indexRows(picture, palette);
    auto out = tgaHeader(picture, rle ? 9 : 1, 8, static_cast<std::uint16_t>(palette.size()), 0);
    // Map entries are three bytes, unlike the four of a BMP palette, to agree with the 24 bits in
    // the header.
    for (const Rgba& c : palette) out.u8(c.b), out.u8(c.g), out.u8(c.r);
    std::vector<Bytes> units;
    for (const auto& row : rows)
        for (int index : row) units.push_back({static_cast<std::uint8_t>(index)});
    if (rle) {
        putTgaPackets(out, units);
    } else {
        for (const Bytes& unit : units) out.raw(unit);
    }
    return out.take();
}

Bytes tgaGrey(const Picture& picture) {
    auto out = tgaHeader(picture, 3, 8, 0, 0);
    // TGA rows have no padding, so pixels follow each other straight across rows.
    for (int y = picture.height - 1; y >= 0; --y)
        for (int x = 0; x < picture.width; ++x) out.u8(pixel(picture, x, y).r);
    return out.take();
}

Bytes tga16(const Picture& picture) {
    auto out = tgaHeader(picture, 2, 16, 0, 0);
    for (int y = picture.height - 1; y >= 0; --y)
        for (int x = 0; x < picture.width; ++x) out.u16(five(pixel(picture, x, y)));
    return out.take();
}

void fixPngCrcs(Bytes& png) {
    // Skips the 8-byte PNG signature. Each chunk is then length, type, data and CRC, 12 bytes
    // besides its data.
    std::size_t at = 8;
    while (at + 12 <= png.size()) {
        const std::uint32_t length = std::uint32_t(png[at]) << 24 | std::uint32_t(png[at + 1]) << 16 |
                                     std::uint32_t(png[at + 2]) << 8 | png[at + 3];
        // The loop condition keeps this subtraction from wrapping below zero. A length that runs
        // past the end stops the walk, leaving this chunk and whatever follows as they were.
        if (length > png.size() - at - 12) break;
        // The CRC covers the type and the data but not the length field, hence the start at + 4
        // and the 4 extra bytes.
        const std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, &png[at + 4], length + 4));
        const std::size_t end = at + 8 + length;
        for (int i = 0; i < 4; ++i) png[end + std::size_t(i)] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
        // An IHDR at 8 with 13 data bytes has its CRC at 29, so the next chunk starts at 33.
        at = end + 4;
    }
}

}  // namespace map_files
