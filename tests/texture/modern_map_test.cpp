// The modern maps against real files and a real GL context: each kind of
// good map read back from GL, broken maps with their exact lines, the
// namesake lookup, and the classic path left as it was.
#include "texture/modern_map.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>

#include "model/chunk_ids.h"
#include "model/model_types.h"
#include "tests/support/gl_context.h"
#include "tests/support/temp_dir.h"
#include "tests/texture/map_files.h"
#include "tests/texture/texture_probe.h"
#include "tools/writers/model_writer.h"

namespace {

using namespace texture_test;
using map_files::PngKind;
using writers::Bytes;
using writers::Picture;
using Lines = std::vector<std::string>;

// A picture of grey levels: `levels` values spread over 0..255, all of them used.
Picture greyLevels(int width, int height, int levels, bool withAlpha) {
    // `levels` must be at least 2, because the scaling below divides by `levels - 1`.
    Picture picture(width, height, withAlpha ? 4 : 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The pixel number, counted row by row, wraps at `levels` and is then stretched so
            // that the last level lands on 255. With 4 levels the values are 0, 85, 170 and 255.
            // For 2, 4, 16 and 256 levels the division is exact, so a PNG of 1, 2, 4 or 8 bits can
            // store the greys without loss.
            const int v = (x + y * width) % levels * 255 / (levels - 1);
            // Alpha follows a pattern of its own, so a loader that took the grey for alpha would
            // show up: with 256 levels the pixel (1, 0) is grey 1 with alpha 37.
            picture.set(x, y, std::uint8_t(v), std::uint8_t(v), std::uint8_t(v), std::uint8_t((x * 37 + y * 11) & 0xFF));
        }
    }
    return picture;
}

// Up to 8 colours whose channels are 0 or 255 (exact in 5 bits), with
// runs of equal pixels and single ones in each row.
Picture fullChannels(int width, int height) {
    Picture picture(width, height, 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The left half of a row is one colour, which makes a run; in the right half the
            // colour changes at each pixel. The bits of `c` switch red, green and blue, so c = 5
            // is red and blue at 255 with green at 0.
            const int c = x < width / 2 ? (y % 8) : ((x + y) % 8);
            picture.set(x, y, c & 1 ? 255 : 0, c & 2 ? 255 : 0, c & 4 ? 255 : 0);
        }
    }
    return picture;
}

// Four quadrants of one colour each (16 x 16 blocks of a 32 x 32 picture):
// JPEG keeps such blocks to within a few levels.
Picture quadrants(bool grey) {
    // The order is bottom left, bottom right, top left, top right, since row 0 of a picture is the
    // one GL keeps as its first.
    static constexpr Rgba kColours[] = {{200, 30, 40, 255}, {30, 180, 60, 255}, {40, 60, 220, 255}, {230, 220, 50, 255}};
    static constexpr Rgba kGreys[] = {{20, 20, 20, 255}, {90, 90, 90, 255}, {160, 160, 160, 255}, {235, 235, 235, 255}};
    Picture picture(32, 32, 3);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            // The quadrant's index is row * 2 + column: pixel (20, 5) gives 0 * 2 + 1 = 1, and
            // pixel (20, 20) gives 1 * 2 + 1 = 3.
            const Rgba& c = (grey ? kGreys : kColours)[(y / 16) * 2 + x / 16];
            picture.set(x, y, std::uint8_t(c[0]), std::uint8_t(c[1]), std::uint8_t(c[2]));
        }
    }
    return picture;
}

// `picture` (without alpha) darkened by black / 255, as CMYK's black darkens it.
Picture dimmed(Picture picture, int black) {
    // Adding 127 rounds to the nearest level. With black 255 a byte comes out unchanged; with
    // black 128 a 200 becomes (25600 + 127) / 255 = 100. An alpha byte would be scaled like the
    // rest, hence the need for a picture without one.
    for (std::uint8_t& byte : picture.pixels) byte = std::uint8_t((byte * black + 127) / 255);
    return picture;
}

// What the texture must hold for `picture`: with alpha or without (255),
// grey (the red channel) or colour, and a colour key turned transparent.
struct Expect {
    bool alpha = false;
    bool grey = false;
    // Just the three colour channels are compared with the key; its alpha is ignored. When a key
    // is set it decides the alpha, whatever `alpha` says.
    std::optional<Rgba> key;
};

// The steps build on each other: grey is applied before the key is compared, and the key comes
// last because it overwrites the alpha chosen on the line before it.
Rgba expectedAt(const Picture& picture, int x, int y, const Expect& e) {
    Rgba c = colourAt(picture, x, y);
    if (e.grey) c[1] = c[2] = c[0];
    if (!e.alpha) c[3] = 255;
    if (e.key) c[3] = (c[0] == (*e.key)[0] && c[1] == (*e.key)[1] && c[2] == (*e.key)[2]) ? 0 : 255;
    return c;
}

// Asks about whichever texture is bound to GL_TEXTURE_2D at the time, so the one under test must
// be bound first. The -1 stays if GL rejects the query, and it matches none of the values expected
// below.
GLint parameter(GLenum what) {
    GLint value = -1;
    glGetTexParameteriv(GL_TEXTURE_2D, what, &value);
    return value;
}

// Level 0 of `name` against `picture` texel by texel, within `tolerance`,
// and the classic maps' parameters and mipmap chain.
void expectTexture(GLuint name, const Picture& picture, const Expect& e, int tolerance) {
    // The parameter checks below name no texture and rely on `name` being the bound one by then,
    // so this read has to stay ahead of them.
    const TextureLevel level = readLevel(name, 0);
    // A failed ASSERT returns from this helper alone, not from the calling test. It is fatal here
    // because the loops below walk the texture's size and would index outside a smaller picture.
    ASSERT_EQ(level.width, picture.width);
    ASSERT_EQ(level.height, picture.height);
    // A colour key needs an alpha channel in GL even when the file has none, so it asks for
    // GL_RGBA just as real alpha does.
    EXPECT_EQ(level.internalFormat, e.alpha || e.key ? GL_RGBA : GL_RGB);
    EXPECT_EQ(parameter(GL_TEXTURE_WRAP_S), GL_REPEAT);
    EXPECT_EQ(parameter(GL_TEXTURE_WRAP_T), GL_REPEAT);
    EXPECT_EQ(parameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);
    GLint mode = 0;
    // The environment mode belongs to the texture unit, not to the texture object, so this checks
    // the state the load leaves behind.
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
    EXPECT_EQ(mode, GL_MODULATE);
    int mismatches = 0;
    for (int y = 0; y < level.height; ++y) {
        for (int x = 0; x < level.width; ++x) {
            const Rgba want = expectedAt(picture, x, y, e);
            const Rgba got = level.texel(x, y);
            bool same = true;
            for (int c = 0; c < 4; ++c) same = same && std::abs(want[c] - got[c]) <= tolerance;
            // The counter rises for each differing texel, but just the first is described, so a
            // wholly wrong picture gives one readable message and a total instead of hundreds of
            // lines.
            if (!same && mismatches++ == 0) {
                ADD_FAILURE() << "texel (" << x << ", " << y << ") is " << got[0] << ' ' << got[1] << ' ' << got[2]
                              << ' ' << got[3] << ", expected " << want[0] << ' ' << want[1] << ' ' << want[2] << ' '
                              << want[3];
            }
        }
    }
    EXPECT_EQ(mismatches, 0) << "texels differing from the picture";
    // Finds the level at which both sides are down to 1: 16 x 8 needs 4 halvings (16 >> 4 is 1,
    // and 8 >> 4 is 0, which GL clamps to 1), and 32 x 32 needs 5. The mipmapped minifying filter
    // checked above needs the chain complete down to that level.
    int last = 0;
    while ((level.width >> last) > 1 || (level.height >> last) > 1) ++last;
    EXPECT_EQ(readLevel(name, last).width, 1) << "no full mipmap chain";
}

class ModernMapTest : public testing::Test {
public:
    // `sweep` is a free function and cannot reach the protected `load`, so this opens it to such
    // helpers.
    std::pair<Lines, std::optional<GLuint>> loadFor(const std::string& path) { return load(path); }

protected:
    // Declared first, so the context is created before the test body runs and is destroyed after
    // `dir` and after the locals of the test.
    HeadlessGL gl;
    TempDir dir;

    // Loads `path` as the modern maps do; the lines and the name reserved.
    std::pair<Lines, std::optional<GLuint>> load(const std::string& path) {
        std::optional<GLuint> name;
        // The state is prepared before each load, not once per test, because a test loads many
        // maps through one fixture and each must start from the same point.
        prepareState();
        // Output is captured around the load alone, and the returned name leaves the lambda
        // through the reference. `name` stays empty when the loader gives none.
        const Lines lines = capturedLines([&] { name = texture::loadModernMap(path); });
        return {lines, name};
    }
};

// One file and what GL must hold after loading it. `extension` both names the file and selects the
// tag expected in its line. `tolerance` is 0, an exact match, except for the JPEG cases, whose
// compression is lossy and which allow 4 levels.
struct GoodCase {
    const char* name;
    const char* extension;
    Bytes file;
    Picture picture;
    Expect expect;
    int tolerance = 0;
};

TEST_F(ModernMapTest, EachKindOfMapReachesGlAsItsPicture) {
    const Picture colours = gradient(16, 8, 4);  // 128 colours, alpha varied
    const Picture opaque = gradient(16, 8, 3);
    const Picture fourColours = stripes(16, 8, 4);  // alpha 255, 128, 0, 64
    const Picture twoColours = greyLevels(16, 8, 2, false);
    const Picture runs = fullChannels(16, 8);
    const Picture greyAlpha = greyLevels(16, 8, 256, true);
    // The values are alpha, grey and key, in that order. `rgb` and `grey` expect alpha 255 even
    // where the source picture has varied alpha: several cases write such a picture to a kind that
    // cannot store alpha, and its alpha must not matter.
    const Expect rgb{}, rgba{true, false, {}}, grey{false, true, {}}, greyWithAlpha{true, true, {}};
    const GoodCase cases[] = {
        {"PNG grey 1 bit", ".png", map_files::pngFile(twoColours, PngKind::Grey1), twoColours, grey},
        {"PNG grey 2 bits", ".png", map_files::pngFile(greyLevels(16, 8, 4, false), PngKind::Grey2),
         greyLevels(16, 8, 4, false), grey},
        {"PNG grey 4 bits", ".png", map_files::pngFile(greyLevels(16, 8, 16, false), PngKind::Grey4),
         greyLevels(16, 8, 16, false), grey},
        {"PNG grey 8 bits", ".png", map_files::pngFile(greyAlpha, PngKind::Grey8), greyAlpha, grey},
        {"PNG grey 16 bits", ".png", map_files::pngFile(greyAlpha, PngKind::Grey16), greyAlpha, grey},
        {"PNG grey and alpha 8 bits", ".png", map_files::pngFile(greyAlpha, PngKind::GreyAlpha8), greyAlpha,
         greyWithAlpha},
        {"PNG grey and alpha 16 bits", ".png", map_files::pngFile(greyAlpha, PngKind::GreyAlpha16), greyAlpha,
         greyWithAlpha},
        {"PNG palette 1 bit", ".png", map_files::pngFile(twoColours, PngKind::Palette1), twoColours, rgb},
        {"PNG palette 2 bits with transparency", ".png", map_files::pngFile(fourColours, PngKind::Palette2),
         fourColours, rgba},
        {"PNG palette 4 bits with transparency", ".png", map_files::pngFile(fourColours, PngKind::Palette4),
         fourColours, rgba},
        {"PNG palette 8 bits", ".png", map_files::pngFile(opaque, PngKind::Palette8), opaque, rgb},
        {"PNG palette 8 bits with transparency", ".png", map_files::pngFile(colours, PngKind::Palette8), colours,
         rgba},
        {"PNG RGB 8 bits", ".png", map_files::pngFile(colours, PngKind::Rgb8), colours, rgb},
        {"PNG RGB 16 bits", ".png", map_files::pngFile(colours, PngKind::Rgb16), colours, rgb},
        // The transparent colour is the top left pixel's.
        {"PNG RGB with a transparent colour", ".png", map_files::pngFile(fourColours, PngKind::RgbKey8), fourColours,
         {false, false, Rgba{250, 250, 10, 0}}},
        {"PNG RGBA 8 bits", ".png", map_files::pngFile(colours, PngKind::Rgba8), colours, rgba},
        {"PNG RGBA 16 bits", ".png", map_files::pngFile(colours, PngKind::Rgba16), colours, rgba},
        {"PNG interlaced RGBA", ".png", map_files::pngFile(colours, PngKind::Rgba8, true), colours, rgba},
        {"PNG interlaced grey 4 bits", ".png", map_files::pngFile(greyLevels(16, 8, 16, false), PngKind::Grey4, true),
         greyLevels(16, 8, 16, false), grey},
        {"PNG interlaced palette", ".png", map_files::pngFile(colours, PngKind::Palette8, true), colours, rgba},
        {"PNG interlaced RGB 16 bits", ".png", map_files::pngFile(colours, PngKind::Rgb16, true), colours, rgb},
        {"JPEG baseline colour", ".jpg", map_files::jpegFile(quadrants(false), false, false), quadrants(false), rgb, 4},
        {"JPEG progressive colour", ".jpg", map_files::jpegFile(quadrants(false), false, true), quadrants(false), rgb,
         4},
        // Grey quadrants: the colour planes are even, so smoothing them where
        // they were halved changes nothing.
        {"JPEG baseline colour 4:2:0", ".jpeg", map_files::jpegFile(quadrants(true), false, false, 95, true),
         quadrants(true), rgb, 4},
        {"JPEG baseline grey", ".jpg", map_files::jpegFile(quadrants(true), true, false), quadrants(true), grey, 4},
        {"JPEG progressive grey", ".jpg", map_files::jpegFile(quadrants(true), true, true), quadrants(true), grey, 4},
        {"JPEG CMYK", ".jpg", map_files::jpegCmyk(quadrants(false), 255), quadrants(false), rgb, 4},
        {"JPEG CMYK with black", ".jpg", map_files::jpegCmyk(quadrants(false), 128), dimmed(quadrants(false), 128), rgb,
         4},
        {"BMP 8-bit palette", ".bmp", map_files::bmpPalette(opaque, 8), opaque, rgb},
        {"BMP 4-bit palette", ".bmp", map_files::bmpPalette(runs, 4), runs, rgb},
        {"BMP RLE8", ".bmp", map_files::bmpRle(opaque, 8), opaque, rgb},
        {"BMP RLE8 with runs", ".bmp", map_files::bmpRle(runs, 8), runs, rgb},
        {"BMP RLE4", ".bmp", map_files::bmpRle(runs, 4), runs, rgb},
        {"BMP 16-bit", ".bmp", map_files::bmp16(runs), runs, rgb},
        {"TGA RLE 24-bit", ".tga", map_files::tgaRle(runs), runs, rgb},
        {"TGA RLE 32-bit", ".tga", map_files::tgaRle(colours), colours, rgba},
        {"TGA colour-mapped", ".tga", map_files::tgaColourMapped(opaque, false), opaque, rgb},
        {"TGA colour-mapped RLE", ".tga", map_files::tgaColourMapped(runs, true), runs, rgb},
        {"TGA grey", ".tga", map_files::tgaGrey(greyAlpha), greyAlpha, grey},
        {"TGA 16-bit", ".tga", map_files::tga16(runs), runs, rgb},
    };
    // Both JPEG extensions share one tag. The lookup uses `at`, which throws for an extension not
    // listed, so a case with a new extension needs an entry here.
    const std::map<std::string, std::string> tags = {
        {".png", "[PNG]"}, {".jpg", "[JPG]"}, {".jpeg", "[JPG]"}, {".bmp", "[BMP]"}, {".tga", "[TGA]"}};
    int index = 0;
    for (const GoodCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The running index gives each case a file of its own, though many share an extension.
        const std::string path = dir.write("good" + std::to_string(index++) + c.extension, c.file);
        const auto [lines, name] = load(path);
        // A good map gives exactly one line; an extra warning fails the case as surely as a
        // missing line does.
        EXPECT_EQ(lines, Lines{tags.at(c.extension) + " Texture '" + path + "' loaded"});
        // Fatal, since the name is dereferenced next. This is the test body, so a failure here
        // also skips the remaining cases.
        ASSERT_TRUE(name.has_value());
        expectTexture(*name, c.picture, c.expect, c.tolerance);
        // Reading the error also clears it, so an error raised by one case is reported under that
        // case's trace and not under the next.
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

// The PNG's IHDR width and height set to `width` x `height`, checksums kept right.
Bytes withPngSize(Bytes png, std::uint32_t width, std::uint32_t height) {
    // Both fields are big-endian. The width starts at 16, after the 8-byte signature, the chunk's
    // 4-byte length and its 4-byte type, and the height follows at 20. A width of 100000
    // (0x000186A0) is written as 00, 01, 86, A0.
    for (int i = 0; i < 4; ++i) {
        png[16 + std::size_t(i)] = std::uint8_t(width >> (24 - 8 * i));
        png[20 + std::size_t(i)] = std::uint8_t(height >> (24 - 8 * i));
    }
    // Without matching checksums the file would be a corrupt PNG, and the cases built here could
    // not show that it is the size that gets refused.
    map_files::fixPngCrcs(png);
    return png;
}

// The offset of the first byte after the first `marker` (0xFF, marker) of a JPEG.
std::size_t afterMarker(const Bytes& jpeg, std::uint8_t marker) {
    // Writing the bound as `i + 1 < size` keeps the second read inside the file and holds for an
    // empty one too, where `size - 1` would wrap around.
    for (std::size_t i = 0; i + 1 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == marker) return i + 2;
    // This failure does not stop the test: the caller goes on with offset 0, so later failures may
    // just be the result of this one.
    ADD_FAILURE() << "no marker " << int(marker);
    return 0;
}

// The frame header's height and width (after its length and precision).
Bytes withJpegSize(Bytes jpeg, std::uint16_t width, std::uint16_t height) {
    // 0xC0 marks the frame header of a baseline JPEG; a progressive one uses 0xC2 and would not be
    // found. The 3 bytes skipped are the 2-byte length and the 1-byte precision.
    const std::size_t at = afterMarker(jpeg, 0xC0) + 3;
    // The file stores height before width, the reverse of the parameters, with the high byte
    // first: 60000 is EA, 60.
    jpeg.at(at) = std::uint8_t(height >> 8), jpeg.at(at + 1) = std::uint8_t(height);
    jpeg.at(at + 2) = std::uint8_t(width >> 8), jpeg.at(at + 3) = std::uint8_t(width);
    return jpeg;
}

// The first IDAT chunk's offset.
std::size_t idatAt(const Bytes& png) {
    // The search begins after the 8-byte signature and looks for the chunk's type. A chunk starts
    // with its 4-byte length, so the offset returned is 4 before the match.
    for (std::size_t i = 8; i + 4 <= png.size(); ++i)
        if (std::memcmp(&png[i], "IDAT", 4) == 0) return i - 4;
    ADD_FAILURE() << "no IDAT";
    return 0;
}

// A damaged file and the exact lines it must give. The number of lines carries meaning too: the
// test takes a single line to mean that a loader was chosen and a name reserved, so a new case
// must fit that rule.
struct BrokenCase {
    const char* name;
    std::string fileName;
    std::optional<Bytes> file;  // none: no file at all
    Lines lines;                // "{}" stands for the path
};

TEST_F(ModernMapTest, BrokenMapsAreRefusedWithTheirLine) {
    const Bytes png = map_files::pngFile(gradient(16, 8, 4), PngKind::Rgba8);
    const Bytes jpeg = map_files::jpegFile(quadrants(false), false, false);
    Bytes badCrc = png;
    // The 8 skips the chunk's length and type. The checksum is deliberately left as it was, so one
    // flipped bit is enough to make it disagree with the data.
    badCrc[idatAt(png) + 8 + 5] ^= 0x10;  // a byte of the compressed pixels
    Bytes zeroWidth = withPngSize(png, 0, 8);
    const Bytes rle = map_files::bmpRle(gradient(16, 8, 3), 8);
    Bytes pastPalette = map_files::bmpPalette(stripes(16, 8, 3), 8);  // 8 entries
    // Byte 10 of a BMP is the low byte of the offset at which its pixels start, enough by itself
    // while that offset is below 256. Index 200 is far beyond the 8 palette entries, yet the file
    // keeps its full length, so it must not be taken for a truncated one.
    pastPalette[pastPalette[10] + 5] = 200;  // a pixel of the bottom row (the offset is below 256)
    Bytes hugeBmp = map_files::bmp16(fullChannels(4, 4));
    // Offsets 18 and 22 hold the BMP's width and height. The pixels remain those of a 4 x 4
    // picture, but the expected line is about size, not truncation, so the size has to be judged
    // before the length of the data.
    patch32(hugeBmp, 18, 20000);
    patch32(hugeBmp, 22, 20000);
    // Some cuts are chosen to the byte. The header chunk's 13 data bytes end at 8 + 8 + 13 = 29,
    // so 28 leaves it one short. The pixel cut at 30 past the chunk's start keeps 22 bytes of
    // compressed data. The 16384 x 8192 picture comes to 134,217,728 pixels, so it tests the total
    // rather than an extreme side.
    const BrokenCase cases[] = {
        {"missing", "gone.png", std::nullopt, {"[PNG] ERROR: Could not open '{}'"}},
        {"empty", "empty.png", Bytes{}, {"[PNG] ERROR: Texture '{}' is empty"}},
        {"not a PNG at all", "junk.png", Bytes(100, 'x'), {"[PNG] ERROR: Texture '{}' is not a readable PNG image"}},
        {"PNG signature only", "sig.png", prefix(png, 8), {"[PNG] ERROR: Texture '{}' is truncated"}},
        {"PNG cut in its header chunk", "header.png", prefix(png, 28), {"[PNG] ERROR: Texture '{}' is truncated"}},
        {"PNG cut in its pixels", "cut.png", prefix(png, idatAt(png) + 30), {"[PNG] ERROR: Texture '{}' is truncated"}},
        {"PNG with a bad checksum", "crc.png", badCrc, {"[PNG] ERROR: Texture '{}' is not a readable PNG image"}},
        {"PNG of zero width", "zero.png", zeroWidth, {"[PNG] ERROR: Texture '{}' is not a readable PNG image"}},
        {"PNG bomb", "bomb.png", withPngSize(png, 100000, 100000),
         {"[PNG] ERROR: Texture '{}' is 100000 x 100000, larger than the viewer takes"}},
        {"PNG beyond the pixel count", "wide.png", withPngSize(png, 16384, 8192),
         {"[PNG] ERROR: Texture '{}' is 16384 x 8192, larger than the viewer takes"}},
        {"JPEG cut in its header", "head.jpg", prefix(jpeg, 60), {"[JPG] ERROR: Texture '{}' is truncated"}},
        {"JPEG of zero height", "zero.jpg", withJpegSize(jpeg, 32, 0),
         {"[JPG] ERROR: Texture '{}' is not a readable JPEG image"}},
        {"JPEG of 568 scans", "scans.jpg", map_files::jpegManyScans(quadrants(false)),
         {"[JPG] ERROR: Texture '{}' is not a readable JPEG image"}},
        {"JPEG bomb", "bomb.jpg", withJpegSize(jpeg, 60000, 60000),
         {"[JPG] ERROR: Texture '{}' is 60000 x 60000, larger than the viewer takes"}},
        {"RLE BMP cut short", "cut.bmp", prefix(rle, rle.size() - 40), {"[BMP] ERROR: Texture '{}' is truncated"}},
        {"BMP indexing past its palette", "index.bmp", pastPalette,
         {"[BMP] ERROR: Texture '{}' is not a readable BMP image"}},
        {"16-bit BMP of 20000 x 20000", "huge.bmp", hugeBmp,
         {"[BMP] ERROR: Texture '{}' is 20000 x 20000, larger than the viewer takes"}},
        {"no map kind", "anim.gif", Bytes{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0},
         {"[3DS] WARNING: Could not load map '{}'", "[3DS] WARNING: (texture must be PNG, JPEG, TGA or BMP)"}},
    };
    for (const BrokenCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A case without a file still needs a path for its expected line; it is put together here
        // but nothing is written to it.
        const std::string path = c.file ? dir.write(c.fileName, *c.file) : (dir.path() / c.fileName).string();
        const auto [lines, name] = load(path);
        EXPECT_EQ(lines, linesFor(c.lines, path));
        if (name) {
            // A reserved name may remain after a refusal, but it must hold no image: GL reports
            // width 0 for a level that was never specified.
            EXPECT_EQ(readLevel(*name, 0).width, 0) << "an image reached GL";
        }
        // A missing or broken map still returns its reserved name. The one case with two lines is
        // the file that matches no kind, where no loader was chosen and so no name exists.
        EXPECT_EQ(name.has_value(), c.lines.size() == 1) << "a name reserved for no loader";
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

TEST_F(ModernMapTest, JpegCutInItsScanKeepsWhatItHas) {
    // Rows of 8 x 8 blocks: the cut leaves the top ones whole.
    const Picture picture = quadrants(false);
    const Bytes jpeg = map_files::jpegFile(picture, false, false);
    const std::size_t scan = afterMarker(jpeg, 0xDA);
    // Keeps the headers and half of what follows the scan marker. If the marker ended at 600 in a
    // file of 1000 bytes, the cut would come at 800. A JPEG stores its rows from the top, so the
    // upper blocks are the ones that survive.
    const std::string path = dir.write("cut.jpg", prefix(jpeg, scan + (jpeg.size() - scan) / 2));
    const auto [lines, name] = load(path);
    EXPECT_EQ(lines, linesFor({"[JPG] WARNING: Texture '{}' is truncated; the rest is filled in",
                               "[JPG] Texture '{}' loaded"},
                              path));
    ASSERT_TRUE(name.has_value());
    const TextureLevel level = readLevel(*name, 0);
    ASSERT_EQ(level.width, 32);
    // The top row (GL's last) is the top quadrants' colours.
    for (const int x : {0, 31}) {
        // Row 31 is the top of the picture, and x = 0 and x = 31 fall in the two upper quadrants.
        // The lower rows are not compared, because their content depends on how the decoder fills
        // the gap.
        const Rgba want = colourAt(picture, x, 31);
        const Rgba got = level.texel(x, 31);
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], want[c], 4) << "x " << x;
    }
}

// Every prefix of a file, each in a file of its own: the lines each gives,
// and no image in GL unless the last line says it loaded.
std::vector<Lines> sweep(ModernMapTest& test, const TempDir& dir, const Bytes& whole, const std::string& extension,
                         std::vector<std::string>& paths) {
    std::vector<Lines> all;
    // Starts at 1 because an empty file has a line of its own, "is empty", which the broken maps
    // cover.
    for (std::size_t length = 1; length <= whole.size(); ++length) {
        const std::string path = dir.write("prefix" + std::to_string(length) + extension, prefix(whole, length));
        // `paths` and the returned lines grow together: entry i of both belongs to the prefix of i
        // + 1 bytes, and the callers rely on that to recover the length.
        paths.push_back(path);
        const auto [lines, name] = test.loadFor(path);
        // The check for no lines must come first, since `back()` on an empty vector is undefined.
        const bool loaded = !lines.empty() && lines.back().ends_with("' loaded");
        // Compares in both directions: an image without the "loaded" line fails, and so does the
        // line without an image.
        EXPECT_EQ(name && readLevel(*name, 0).width > 0, loaded) << "length " << length;
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "length " << length;
        all.push_back(lines);
    }
    return all;
}

TEST_F(ModernMapTest, EveryPrefixIsRefusedAsTruncatedUntilThePixelsAreWhole) {
    const Picture picture = gradient(16, 8, 4);
    // For the uncompressed BMPs `wholeFrom` is the full size because their last byte belongs to a
    // pixel: 16 pixels take 16, 8 or 32 bytes at 8, 4 or 16 bits, multiples of 4 already, so no
    // row ends in padding. The sizes come from building each file a second time, which needs the
    // writers to give the same bytes for the same picture.
    const struct {
        const char* extension;
        Bytes file;
        const char* truncated;
        const char* loaded;
        std::size_t wholeFrom;  // the shortest prefix that holds every pixel
    } cases[] = {
        // Without its IEND chunk (12 bytes) a PNG has every pixel.
        {".png", map_files::pngFile(picture, PngKind::Rgba8), "[PNG] ERROR: Texture '{}' is truncated",
         "[PNG] Texture '{}' loaded", map_files::pngFile(picture, PngKind::Rgba8).size() - 12},
        // Without its end-of-bitmap code (2 bytes): the last row's end of line closes the picture.
        {".bmp", map_files::bmpRle(upsideDown(picture), 8), "[BMP] ERROR: Texture '{}' is truncated",
         "[BMP] Texture '{}' loaded", map_files::bmpRle(upsideDown(picture), 8).size() - 2},
        // The kinds stb_image decodes, which reads nothing past the last pixel
        // and would take a cut file: rows of 16 and 8 bytes, 32 bits a pixel.
        {".bmp", map_files::bmpPalette(picture, 8), "[BMP] ERROR: Texture '{}' is truncated",
         "[BMP] Texture '{}' loaded", map_files::bmpPalette(picture, 8).size()},
        {".bmp", map_files::bmpPalette(stripes(16, 8, 3), 4), "[BMP] ERROR: Texture '{}' is truncated",
         "[BMP] Texture '{}' loaded", map_files::bmpPalette(stripes(16, 8, 3), 4).size()},
        {".bmp", map_files::bmp16(picture), "[BMP] ERROR: Texture '{}' is truncated", "[BMP] Texture '{}' loaded",
         map_files::bmp16(picture).size()},
        {".tga", map_files::tgaGrey(picture), "[TGA] ERROR: Texture '{}' is truncated", "[TGA] Texture '{}' loaded",
         map_files::tgaGrey(picture).size()},
        {".tga", map_files::tga16(picture), "[TGA] ERROR: Texture '{}' is truncated", "[TGA] Texture '{}' loaded",
         map_files::tga16(picture).size()},
        {".tga", map_files::tgaRle(picture), "[TGA] ERROR: Texture '{}' is truncated", "[TGA] Texture '{}' loaded",
         map_files::tgaRle(picture).size()},
        {".tga", map_files::tgaColourMapped(picture, false), "[TGA] ERROR: Texture '{}' is truncated",
         "[TGA] Texture '{}' loaded", map_files::tgaColourMapped(picture, false).size()},
        {".tga", map_files::tgaColourMapped(picture, true), "[TGA] ERROR: Texture '{}' is truncated",
         "[TGA] Texture '{}' loaded", map_files::tgaColourMapped(picture, true).size()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extension);
        // Fresh for each case, as `sweep` appends to it. The file names start again at prefix1, so
        // cases with the same extension reuse them; each file is loaded before that happens.
        std::vector<std::string> paths;
        const std::vector<Lines> all = sweep(*this, dir, c.file, c.extension, paths);
        for (std::size_t i = 0; i < all.size(); ++i) {
            const std::size_t length = i + 1;
            // The change must come at one exact length. For a PNG of n bytes, n - 13 still gives
            // the error and n - 12 gives the loaded line, with no warning on either side.
            EXPECT_EQ(all[i], linesFor({length >= c.wholeFrom ? c.loaded : c.truncated}, paths[i])) << "length " << length;
        }
    }
}

TEST_F(ModernMapTest, EveryPrefixOfAJpegIsRefusedOrShownWithAWarning) {
    const Bytes jpeg = map_files::jpegFile(quadrants(false), false, false);
    // The scan's data starts after its header, whose length follows the marker.
    const std::size_t scanHeader = afterMarker(jpeg, 0xDA);
    // The two bytes after the marker are the header's length, high byte first, and they count
    // themselves, so adding it to their own offset lands on the first byte of scan data. A scan of
    // three components has length 12 (00, 0C).
    const std::size_t scan = scanHeader + (std::size_t(jpeg[scanHeader]) << 8 | jpeg[scanHeader + 1]);
    std::vector<std::string> paths;
    const std::vector<Lines> all = sweep(*this, dir, jpeg, ".jpg", paths);
    for (std::size_t i = 0; i < all.size(); ++i) {
        const std::size_t length = i + 1;
        const Lines refused = linesFor({"[JPG] ERROR: Texture '{}' is truncated"}, paths[i]);
        const Lines filledIn = linesFor(
            {"[JPG] WARNING: Texture '{}' is truncated; the rest is filled in", "[JPG] Texture '{}' loaded"}, paths[i]);
        // A prefix shorter than `scanHeader` lacks at least the marker's second byte, so the
        // decoder has no scan to start and nothing to fill in.
        if (length < scanHeader) {
            EXPECT_EQ(all[i], refused) << "length " << length;
        } else if (length < scan) {
            // Cut inside the scan's own header: libjpeg reads the end marker it
            // puts in for the missing bytes as values, which a baseline scan may take.
            EXPECT_TRUE(all[i] == refused || all[i] == filledIn) << "length " << length;
        } else if (length < jpeg.size()) {
            EXPECT_EQ(all[i], filledIn) << "length " << length;  // cut in its scan, or its end marker missing
        } else {
            // Reached by the complete file alone, which must load without the warning.
            EXPECT_EQ(all[i], linesFor({"[JPG] Texture '{}' loaded"}, paths[i]));
        }
    }
}

// The first bytes pick the loader, and the line's tag follows the content, not the name. A name
// whose extension says another kind adds a warning before the loaded line; a name without an
// extension claims nothing, so "photo" gives none.
TEST_F(ModernMapTest, ContentDecidesOverTheName) {
    const Picture picture = quadrants(false);
    const Bytes png = map_files::pngFile(picture, PngKind::Rgb8);
    const Bytes jpeg = map_files::jpegFile(picture, false, false);
    const struct {
        const char* fileName;
        Bytes file;
        Lines lines;
        int tolerance;
    } cases[] = {
        {"photo.png", jpeg, {"[JPG] WARNING: Texture '{}' is a JPEG image, not PNG", "[JPG] Texture '{}' loaded"}, 4},
        {"photo.jpg", png, {"[PNG] WARNING: Texture '{}' is a PNG image, not JPEG", "[PNG] Texture '{}' loaded"}, 0},
        {"photo.tga", png, {"[PNG] WARNING: Texture '{}' is a PNG image, not TGA", "[PNG] Texture '{}' loaded"}, 0},
        {"photo.bmp", jpeg, {"[JPG] WARNING: Texture '{}' is a JPEG image, not BMP", "[JPG] Texture '{}' loaded"}, 4},
        {"photo", png, {"[PNG] Texture '{}' loaded"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fileName);
        const std::string path = dir.write(c.fileName, c.file);
        const auto [lines, name] = load(path);
        EXPECT_EQ(lines, linesFor(c.lines, path));
        ASSERT_TRUE(name.has_value());
        // The default `Expect` fits both formats here: each holds colour without alpha, so the
        // alpha read back is 255.
        expectTexture(*name, picture, {}, c.tolerance);
    }
}

TEST_F(ModernMapTest, ClassicKindsKeepTheClassicLoadersAndTheirLines) {
    const Picture picture = gradient(4, 4, 3);
    Bytes depth16 = writers::bmpFile(picture);
    // Offset 28 is the BMP's bits per pixel, changed from 24 to 16 with the rows left alone. A row
    // of 4 pixels then needs 8 bytes where 12 are stored, so the file is long enough and is not
    // reported as truncated.
    patch16(depth16, 28, 16);
    const struct {
        const char* fileName;
        Bytes file;
        Lines lines;
    } cases[] = {
        {"plain.bmp", writers::bmpFile(picture), {"[BMP] Texture '{}' loaded"}},
        {"plain.tga", writers::tgaFile(picture), {"[TGA] Texture '{}' loaded"}},
        {"cut.bmp", prefix(writers::bmpFile(picture), 60), {"[BMP] ERROR: Texture '{}' is truncated"}},
        {"short.tga", prefix(writers::tgaFile(picture), 10), {"[TGA] ERROR: Texture '{}' is truncated"}},
        // Refused by the classic loader for its depth, then read by the modern one, which finds it
        // claims 16 bits over 24-bit rows: still a picture of the right size.
        {"depth.bmp", depth16, {"[BMP] Texture '{}' loaded"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fileName);
        const std::string path = dir.write(c.fileName, c.file);
        const auto [lines, name] = load(path);
        EXPECT_EQ(lines, linesFor(c.lines, path));
        // Just the name is checked, not the texels: the truncated files have a name but no image,
        // and the colours of the relabelled BMP mean nothing.
        EXPECT_TRUE(name.has_value());
    }
}

constexpr int kTextureMap = 0xA200;

// Runs the tests inside the temporary directory, so the relative map paths stored in models
// resolve to the files written there.
class MaterialOptionTest : public ModernMapTest {
protected:
    // The base class builds `dir` before this member and destroys it after, so the directory
    // exists for as long as it is the current one.
    ScopedCurrentDirectory inDir{dir.path()};
    const Picture picture = quadrants(false);
    const ModelLoadOptions modern{true};

    // Loads through `Material`, as a model does, and not through `texture::loadModernMap`, so the
    // choice between classic and modern maps and the namesake lookup are part of what is tested.
    Lines loadMap(Material& material, const std::string& mapPath, const ModelLoadOptions& options) {
        return capturedLines([&] { material.loadMap(mapPath, kTextureMap, options); });
    }
};

// The map paths use backslashes and capitals, as models do, while the files on disk have other
// cases, such as Stone.JPG. The lookup must match them regardless, yet the lines show the path in
// lower case with its backslash kept. A file with the very name asked for wins over a namesake and
// gives no warning.
TEST_F(MaterialOptionTest, NamesakeWithAnotherMapExtensionIsTakenWithAWarning) {
    dir.write("data/wood.png", map_files::pngFile(picture, PngKind::Rgb8));
    dir.write("data/Stone.JPG", map_files::jpegFile(picture, false, false));
    dir.write("data/brick.tga", map_files::tgaRle(picture));
    dir.write("data/both.png", map_files::pngFile(picture, PngKind::Rgb8));
    dir.write("data/both.jpg", map_files::jpegFile(picture, false, false));
    const struct {
        const char* mapPath;
        Lines lines;
        bool textured;
    } cases[] = {
        {"data\\WOOD.JPG",
         {"[3DS] WARNING: Map 'data\\wood.jpg' not found; taking 'data\\wood.png'", "[PNG] Texture 'data\\wood.png' loaded"},
         true},
        {"data\\STONE.BMP",
         {"[3DS] WARNING: Map 'data\\stone.bmp' not found; taking 'data\\stone.jpg'", "[JPG] Texture 'data\\stone.jpg' loaded"},
         true},
        {"data\\BRICK.PNG",
         {"[3DS] WARNING: Map 'data\\brick.png' not found; taking 'data\\brick.tga'", "[TGA] Texture 'data\\brick.tga' loaded"},
         true},
        {"data\\BOTH.JPG", {"[JPG] Texture 'data\\both.jpg' loaded"}, true},  // the named file is there
        {"data\\NONE.JPG", {"[JPG] ERROR: Could not open 'data\\none.jpg'"}, true},
        {"data\\NONE", {"[3DS] WARNING: Could not load map 'data\\none'", "[3DS] WARNING: (texture must be PNG, JPEG, TGA or BMP)"},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mapPath);
        Material material;
        EXPECT_EQ(loadMap(material, c.mapPath, modern), c.lines);
        EXPECT_EQ(material.textured, c.textured);
        // `textured` does not prove that an image exists: for NONE.JPG it is true although the
        // file could not be opened. The texture is therefore read back only when the last line
        // says it loaded.
        if (c.textured && c.lines.back().find("loaded") != std::string::npos) {
            EXPECT_EQ(readLevel(material.texture, 0).width, 32);
        }
    }
}

// Each map is loaded three ways: with default options, with no options argument, and with the
// modern maps on. The first two must give identical classic lines, so that existing callers see no
// change; the missing BMP gives the same line in all three.
TEST_F(MaterialOptionTest, DefaultOptionsKeepTheClassicLines) {
    dir.write("data/wood.png", map_files::pngFile(picture, PngKind::Rgb8));
    dir.write("data/rle.bmp", map_files::bmpRle(picture, 8));
    dir.write("data/mapped.tga", map_files::tgaColourMapped(picture, false));
    const struct {
        const char* mapPath;
        Lines classic;
        Lines modernLines;
    } cases[] = {
        {"data\\WOOD.PNG",
         {"[3DS] WARNING: Could not load map 'data\\wood.png'", "[3DS] WARNING: (texture must be TGA or BMP)"},
         {"[PNG] Texture 'data\\wood.png' loaded"}},
        {"data\\WOOD.JPG",
         {"[3DS] WARNING: Could not load map 'data\\wood.jpg'", "[3DS] WARNING: (texture must be TGA or BMP)"},
         {"[3DS] WARNING: Map 'data\\wood.jpg' not found; taking 'data\\wood.png'",
          "[PNG] Texture 'data\\wood.png' loaded"}},
        {"data\\RLE.BMP",
         {"[BMP] ERROR: 'data\\rle.bmp' is an texture invalid format", "[BMP] ERROR: It should be an uncompressed 24/32bpp BMP"},
         {"[BMP] Texture 'data\\rle.bmp' loaded"}},
        {"data\\MAPPED.TGA",
         {"[TGA] ERROR: 'data\\mapped.tga' is an texture invalid format", "[TGA] ERROR: It should be an uncompressed 24/32bpp TGA"},
         {"[TGA] Texture 'data\\mapped.tga' loaded"}},
        {"data\\MISSING.BMP", {"[BMP] ERROR: Could not open 'data\\missing.bmp'"},
         {"[BMP] ERROR: Could not open 'data\\missing.bmp'"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mapPath);
        // Three separate materials, so that nothing left by one load can affect the next.
        Material classic;
        Material twoArguments;
        Material withModern;
        EXPECT_EQ(loadMap(classic, c.mapPath, ModelLoadOptions{}), c.classic);
        EXPECT_EQ(capturedLines([&] { twoArguments.loadMap(c.mapPath, kTextureMap); }), c.classic);
        EXPECT_EQ(loadMap(withModern, c.mapPath, modern), c.modernLines);
    }
}

// A model naming one PNG map, loaded through the constructor with and without the option.
TEST_F(MaterialOptionTest, ModelCarriesTheOptionToItsMaps) {
    // Builds the smallest model needed: one material block inside the editor chunk, with a name
    // and one texture map.
    writers::ByteWriter w;
    writers::beginChunk(w, ChunkId::Main);
    writers::beginChunk(w, ChunkId::Editor);
    writers::beginChunk(w, ChunkId::MaterialBlock);
    writers::nameChunk(w, ChunkId::MaterialName, "wood");
    writers::beginChunk(w, ChunkId::TextureMap);
    writers::nameChunk(w, ChunkId::MapFileName, "WOOD.PNG");
    // Each `end` closes the innermost open chunk: the texture map, the material block, the editor
    // and then the main chunk. The name chunks need none here, so the four calls match the four
    // `beginChunk` calls.
    w.end();
    w.end();
    w.end();
    w.end();
    dir.write("data/m.3ds", w.take());
    dir.write("data/wood.png", map_files::pngFile(picture, PngKind::Rgb8));
    const std::string model = "data/m.3ds";

    // Both models are locals of the test body, so they are destroyed while the fixture's GL
    // context still exists.
    std::unique_ptr<Model3DS> classic;
    // The refused map does not stop the model, whose own line comes last because its maps are
    // loaded along the way. `substr(0, 5)` is "data/": the map is looked for beside the model,
    // under its name in lower case. The parentheses around the expected lines keep the macro from
    // splitting them at their commas.
    EXPECT_EQ(capturedLines([&] { classic = std::make_unique<Model3DS>(model.c_str(), 1.0f); }),
              (Lines{"[3DS] WARNING: Could not load map '" + model.substr(0, 5) + "wood.png'",
                     "[3DS] WARNING: (texture must be TGA or BMP)", "[3DS] Model '" + model + "' loaded"}));
    EXPECT_FALSE(classic->options.modernMaps);
    // The classic loader has no loader for PNG, so no texture name is recorded for the model.
    EXPECT_TRUE(classic->textures.empty());

    std::unique_ptr<Model3DS> withModern;
    EXPECT_EQ(capturedLines([&] { withModern = std::make_unique<Model3DS>(model.c_str(), 1.0f, modern); }),
              (Lines{"[PNG] Texture '" + model.substr(0, 5) + "wood.png' loaded", "[3DS] Model '" + model + "' loaded"}));
    // Fatal, because `textures[0]` is read below.
    ASSERT_EQ(withModern->textures.size(), 1u);
    // Materials are found by the name written in the model, "wood", which is separate from the
    // map's file name; `at` throws if it is absent.
    EXPECT_TRUE(withModern->materials.at("wood").textured);
    EXPECT_EQ(readLevel(withModern->textures[0], 0).width, 32);
}

}  // namespace
