// Writes the seed corpora of the modern map targets: PNG files of every
// colour type and depth (interlaced too), JPEG files baseline and
// progressive, grey, colour and CMYK, and the BMP and TGA kinds the classic
// loaders refuse. Usage: make_map_seeds <folder>; it fills <folder>/png,
// <folder>/jpeg, <folder>/bmp_extra and <folder>/tga_extra.
#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/texture/map_files.h"

namespace {

using map_files::PngKind;
using writers::Bytes;
using writers::writeFileIn;
using writers::Picture;

// Both sides must be at least 2, because the ramps divide by width - 1 and height - 1. The last
// column and row then reach exactly 255: at width 9, x = 4 gives 4 * 255 / 8 = 127 and x = 8 gives
// 255. Neighbours in a row always differ in red here, so the picture offers a run-length encoder
// nothing to repeat.
Picture gradient(int width, int height, int bytesPerPixel) {
    Picture picture(width, height, bytesPerPixel);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.set(x, y, std::uint8_t(x * 255 / (width - 1)), std::uint8_t(y * 255 / (height - 1)),
                        std::uint8_t((x * 7 + y * 13) & 0xFF), std::uint8_t((x * 37 + y * 11) & 0xFF));
    return picture;
}

// `count` colours (at most 4), in runs: small palettes and run-length packets.
Picture blocks(int width, int height, int count) {
    Picture picture(width, height, 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // % and * bind equally and from the left, so the remainder is scaled afterwards. With
            // two colours, c is 0 or 3, which switches red and green together; with four it is 0
            // to 3. For count 4, x = 4 and y = 1 give 1 + 1 = 2, so only green is on. Blue stays
            // at 128 throughout. Adding y shifts the runs of three from row to row.
            const int c = (x / 3 + y) % count * (count == 2 ? 3 : 1);
            picture.set(x, y, c & 1 ? 255 : 0, c & 2 ? 255 : 0, 128);
        }
    return picture;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path root = argv[1];
    // Its 63 pixels all differ in red or green, yet still fit a palette of 256 entries.
    const Picture colours = gradient(9, 7, 4);  // odd sizes: partial interlace passes, padded rows
    // Four colours fit a 2-bit palette, and a row of 10 pixels at 1 or 2 bits ends inside a byte.
    const Picture few = blocks(10, 6, 4);
    const Picture two = blocks(10, 6, 2);
    // Joined with &= rather than &&, so a failed write doesn't stop the later ones but still
    // decides the exit status.
    bool ok = true;

    const std::filesystem::path png = root / "png";
    // The table points at the local pictures above. A palette kind needs a picture with no more
    // colours than its depth can index: `two` for 1 bit, `few` for 2 and 4, `colours` for 8.
    const struct {
        const char* name;
        PngKind kind;
        const Picture* picture;
    } pngs[] = {
        {"grey1", PngKind::Grey1, &two},         {"grey2", PngKind::Grey2, &few},
        {"grey4", PngKind::Grey4, &colours},     {"grey8", PngKind::Grey8, &colours},
        {"grey16", PngKind::Grey16, &colours},   {"grey_alpha8", PngKind::GreyAlpha8, &colours},
        {"grey_alpha16", PngKind::GreyAlpha16, &colours}, {"palette1", PngKind::Palette1, &two},
        {"palette2", PngKind::Palette2, &few},   {"palette4", PngKind::Palette4, &few},
        {"palette8", PngKind::Palette8, &colours}, {"rgb8", PngKind::Rgb8, &colours},
        {"rgb16", PngKind::Rgb16, &colours},     {"rgb_key8", PngKind::RgbKey8, &few},
        {"rgba8", PngKind::Rgba8, &colours},     {"rgba16", PngKind::Rgba16, &colours},
    };
    // Each of the 16 kinds is written plain and interlaced, 32 files in all.
    for (const auto& p : pngs) {
        ok &= writeFileIn(png, std::string(p.name) + ".png", map_files::pngFile(*p.picture, p.kind));
        ok &= writeFileIn(png, std::string(p.name) + "_interlaced.png", map_files::pngFile(*p.picture, p.kind, true));
    }

    const std::filesystem::path jpeg = root / "jpeg";
    // 17 rows don't fill whole 8-pixel blocks, and 24 columns don't fill whole 16-pixel units when
    // colour is subsampled, so the decoder meets partial blocks at the edges.
    const Picture photo = gradient(24, 17, 3);
    ok &= writeFileIn(jpeg, "baseline.jpg", map_files::jpegFile(photo, false, false));
    ok &= writeFileIn(jpeg, "baseline_420.jpg", map_files::jpegFile(photo, false, false, 75, true));
    ok &= writeFileIn(jpeg, "progressive.jpg", map_files::jpegFile(photo, false, true));
    ok &= writeFileIn(jpeg, "progressive_420.jpg", map_files::jpegFile(photo, false, true, 50, true));
    ok &= writeFileIn(jpeg, "grey.jpg", map_files::jpegFile(photo, true, false));
    ok &= writeFileIn(jpeg, "grey_progressive.jpg", map_files::jpegFile(photo, true, true));
    ok &= writeFileIn(jpeg, "cmyk.jpg", map_files::jpegCmyk(photo, 200));

    const std::filesystem::path bmp = root / "bmp_extra";
    ok &= writeFileIn(bmp, "palette8.bmp", map_files::bmpPalette(colours, 8));
    ok &= writeFileIn(bmp, "palette4.bmp", map_files::bmpPalette(few, 4));
    // The gradient has no equal neighbours and `few` has runs of three, so the two 8-bit files
    // give the decoder different packet patterns.
    ok &= writeFileIn(bmp, "rle8.bmp", map_files::bmpRle(colours, 8));
    ok &= writeFileIn(bmp, "rle8_runs.bmp", map_files::bmpRle(few, 8));
    ok &= writeFileIn(bmp, "rle4.bmp", map_files::bmpRle(few, 4));
    ok &= writeFileIn(bmp, "sixteen.bmp", map_files::bmp16(colours));

    const std::filesystem::path tga = root / "tga_extra";
    ok &= writeFileIn(tga, "rle24.tga", map_files::tgaRle(few));
    ok &= writeFileIn(tga, "rle32.tga", map_files::tgaRle(colours));
    ok &= writeFileIn(tga, "mapped.tga", map_files::tgaColourMapped(colours, false));
    ok &= writeFileIn(tga, "mapped_rle.tga", map_files::tgaColourMapped(few, true));
    ok &= writeFileIn(tga, "grey.tga", map_files::tgaGrey(colours));
    ok &= writeFileIn(tga, "sixteen.tga", map_files::tga16(few));

    // A file of no bytes in each folder covers the input that ends before any header.
    for (const char* target : {"png", "jpeg", "bmp_extra", "tga_extra"}) ok &= writeFileIn(root / target, "empty", {});
    return ok ? 0 : 1;
}
