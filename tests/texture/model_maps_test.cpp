// A model's modern maps: one decode and one texture per map file, shared by
// its materials and given back once; the texel budget with its lines; maps
// reduced to the GL's side and to the budget, while decoded, against a
// box-filtered reference.
#include "texture/model_maps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>

#include "model/chunk_ids.h"
#include "model/model_types.h"
#include "platform/text.h"
#include "tests/support/gl_context.h"
#include "tests/support/temp_dir.h"
#include "tests/texture/map_files.h"
#include "tests/texture/texture_probe.h"
#include "texture/map_decode.h"
#include "tools/writers/model_writer.h"

namespace {

using namespace texture_test;
using map_files::PngKind;
using writers::Bytes;
using writers::Picture;
using Lines = std::vector<std::string>;

// Every pixel different, alpha too, so that a block taken one pixel off shows.
Picture varied(int width, int height, int bytesPerPixel) {
    Picture picture(width, height, bytesPerPixel);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            picture.set(x, y, std::uint8_t(x * 7 + y * 3), std::uint8_t(y * 11 + x), std::uint8_t((x * y * 5) & 0xFF),
                        std::uint8_t(255 - x * 4 - y));
        }
    }
    return picture;
}

// Four quadrants of one colour each: JPEG keeps such blocks to within a few levels.
Picture quadrants(int side) {
    static constexpr Rgba kColours[] = {{200, 30, 40, 255}, {30, 180, 60, 255}, {40, 60, 220, 255}, {230, 220, 50, 255}};
    Picture picture(side, side, 3);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const Rgba& c = kColours[(y * 2 / side) * 2 + x * 2 / side];
            picture.set(x, y, std::uint8_t(c[0]), std::uint8_t(c[1]), std::uint8_t(c[2]));
        }
    }
    return picture;
}

// `picture` reduced `factor` times each way, written out here pixel by pixel:
// each pixel the rounded mean of its block, blocks counted from the top row
// (the file's first) and the left, cut short at the right and bottom edges.
// Bottom row first, like the picture.
std::vector<Rgba> boxReduced(const Picture& picture, int factor, int& width, int& height) {
    width = (picture.width + factor - 1) / factor;
    height = (picture.height + factor - 1) / factor;
    std::vector<Rgba> out(std::size_t(width) * height);
    for (int by = 0; by < height; ++by) {
        const int blockFromTop = height - 1 - by;
        for (int bx = 0; bx < width; ++bx) {
            Rgba sum{0, 0, 0, 0};
            int count = 0;
            for (int fromTop = blockFromTop * factor; fromTop < std::min(picture.height, (blockFromTop + 1) * factor);
                 ++fromTop) {
                for (int x = bx * factor; x < std::min(picture.width, (bx + 1) * factor); ++x) {
                    const Rgba c = colourAt(picture, x, picture.height - 1 - fromTop);
                    for (int k = 0; k < 4; ++k) sum[k] += c[k];
                    ++count;
                }
            }
            for (int k = 0; k < 4; ++k) sum[k] = (sum[k] + count / 2) / count;
            out[std::size_t(by) * width + bx] = sum;
        }
    }
    return out;
}

Rgba pixelOf(const texture::DecodedImage& image, std::uint32_t x, std::uint32_t y) {
    const unsigned char* p = image.pixels.data() + (std::size_t(y) * image.width + x) * std::size_t(image.channels);
    return {p[0], p[1], p[2], image.channels == 4 ? p[3] : 255};
}

// The model file: `count` materials, each with a texture map named `mapName(i)`.
Bytes modelNaming(int count, const std::function<std::string(int)>& mapName) {
    writers::ByteWriter w;
    writers::beginChunk(w, ChunkId::Main);
    writers::beginChunk(w, ChunkId::Editor);
    for (int i = 0; i < count; ++i) {
        writers::beginChunk(w, ChunkId::MaterialBlock);
        std::string material = std::to_string(i);
        material.insert(0, 1, 'm');
        writers::nameChunk(w, ChunkId::MaterialName, material);
        writers::beginChunk(w, ChunkId::TextureMap);
        writers::nameChunk(w, ChunkId::MapFileName, mapName(i));
        w.end();
        w.end();
    }
    w.end();
    w.end();
    return w.take();
}

int count(const Lines& lines, const std::string& text) {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.find(text) != std::string::npos;
    }));
}

class ModelMapsTest : public testing::Test {
protected:
    HeadlessGL gl;
    TempDir dir;
    ScopedCurrentDirectory inDir{dir.path()};
};

// Eight materials name one map, in two letter cases and once
// by a namesake: one decode, one texture, one line; a new version of the
// model decodes it again, and each version gives its name back once.
TEST_F(ModelMapsTest, MaterialsNamingOneMapShareOneDecodeAndOneTexture) {
    dir.write("data/wood.png", map_files::pngFile(varied(64, 64, 3), PngKind::Rgb8));
    dir.write("data/m.3ds", modelNaming(8, [](int i) { return i % 3 == 0 ? "WOOD.PNG" : i % 3 == 1 ? "wood.png" : "wood.jpg"; }));
    const ModelLoadOptions modern{true};
    std::unique_ptr<Model3DS> first;
    const Lines lines = capturedLines([&] { first = std::make_unique<Model3DS>("data/m.3ds", 1.0f, modern); });
    EXPECT_EQ(lines, (Lines{"[PNG] Texture 'data/wood.png' loaded",
                            "[3DS] WARNING: Map 'data/wood.jpg' not found; taking 'data/wood.png'",
                            "[3DS] Model 'data/m.3ds' loaded"}));
    ASSERT_EQ(first->textures.size(), 1u);
    const std::uint32_t shared = first->textures[0];
    for (const auto& [name, material] : first->materials) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(material.textured);
        EXPECT_EQ(material.texture, shared);
    }
    EXPECT_EQ(readLevel(shared, 0).width, 64);

    // The watch's reload: a new version, swapped in, the old one released.
    std::unique_ptr<Model3DS> second;
    EXPECT_EQ(count(capturedLines([&] { second = std::make_unique<Model3DS>("data/m.3ds", 1.0f, modern); }),
                    "Texture 'data/wood.png' loaded"),
              1);
    ASSERT_EQ(second->textures.size(), 1u);
    EXPECT_NE(second->textures[0], shared);
    first->swapContents(*second);
    second->releaseGlNames();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_EQ(glIsTexture(shared), GL_FALSE);
    EXPECT_EQ(glIsTexture(first->textures[0]), GL_TRUE);
    EXPECT_EQ(readLevel(first->materials.at("m5").texture, 0).width, 64);
}

// A material's map with texels less than opaque is marked for cut-outs, in
// any kind that stores alpha; a picture whose alpha is all 0 is an unused
// byte, and opaque.
struct AlphaCase {
    const char* name;
    const char* file;
    Bytes (*write)(const Picture&);
    int bytesPerPixel;
    int alphaLeft, alphaRight;  // of the left and right halves
    bool marked;
};

void PrintTo(const AlphaCase& c, std::ostream* out) { *out << c.name; }

class MapAlphaTable : public testing::TestWithParam<AlphaCase> {};

TEST_P(MapAlphaTable, MarksTheMaterialForCutOuts) {
    const AlphaCase& c = GetParam();
    HeadlessGL gl;
    TempDir dir;
    ScopedCurrentDirectory inDir{dir.path()};
    Picture picture(8, 8, c.bytesPerPixel);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) picture.set(x, y, 10, 200, 30, std::uint8_t(x < 4 ? c.alphaLeft : c.alphaRight));
    dir.write(std::string("data/") + c.file, c.write(picture));
    dir.write("data/m.3ds", modelNaming(1, [&](int) { return std::string(c.file); }));
    const ModelLoadOptions modern{true};
    std::unique_ptr<Model3DS> model;
    capturedLines([&] { model = std::make_unique<Model3DS>("data/m.3ds", 1.0f, modern); });
    const Material& material = model->materials.at("m0");
    ASSERT_TRUE(material.textured);
    EXPECT_EQ(material.mapHasAlpha, c.marked);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, MapAlphaTable,
    testing::Values(
        AlphaCase{"PngCutOut", "a.png", [](const Picture& p) { return map_files::pngFile(p, PngKind::Rgba8); }, 4, 255, 0, true},
        AlphaCase{"PngHalfAlpha", "a.png", [](const Picture& p) { return map_files::pngFile(p, PngKind::Rgba8); }, 4, 255, 128, true},
        AlphaCase{"PngOpaqueAlpha", "a.png", [](const Picture& p) { return map_files::pngFile(p, PngKind::Rgba8); }, 4, 255, 255, false},
        AlphaCase{"PngAllZeroAlpha", "a.png", [](const Picture& p) { return map_files::pngFile(p, PngKind::Rgba8); }, 4, 0, 0, false},
        AlphaCase{"PngRgb", "a.png", [](const Picture& p) { return map_files::pngFile(p, PngKind::Rgb8); }, 3, 255, 255, false},
        AlphaCase{"TgaCutOut", "a.tga", writers::tgaFile, 4, 0, 255, true},
        AlphaCase{"TgaAllZeroAlpha", "a.tga", writers::tgaFile, 4, 0, 0, false},
        AlphaCase{"TgaRgb", "a.tga", writers::tgaFile, 3, 255, 255, false},
        AlphaCase{"TgaRleCutOut", "a.tga", map_files::tgaRle, 4, 0, 255, true}),
    [](const testing::TestParamInfo<AlphaCase>& info) { return std::string(info.param.name); });

// The same through the maps alone: the files read, and a file that changed
// between two names of it read again (its stamp is part of the key).
TEST_F(ModelMapsTest, EachFileAndStampIsReadOnce) {
    dir.write("data/a.png", map_files::pngFile(varied(8, 8, 3), PngKind::Rgb8));
    dir.write("data/b.jpg", map_files::jpegFile(quadrants(16), false, false));
    texture::ModelMaps maps;
    Material materials[6];
    const char* named[] = {"data\\A.PNG", "data\\a.png", "data\\b.jpg", "data\\B.JPG", "data\\none.png", "data\\none.png"};
    const Lines lines = capturedLines([&] {
        for (int i = 0; i < 6; ++i) materials[i].loadMap(named[i], kTextureMap, maps);
    });
    EXPECT_EQ(lines, (Lines{"[PNG] Texture 'data\\a.png' loaded", "[JPG] Texture 'data\\b.jpg' loaded",
                            "[PNG] ERROR: Could not open 'data\\none.png'"}));
    EXPECT_EQ(maps.filesRead(), 3);
    EXPECT_EQ(maps.names().size(), 3u);
    EXPECT_EQ(materials[0].texture, materials[1].texture);
    EXPECT_EQ(materials[2].texture, materials[3].texture);
    EXPECT_EQ(materials[4].texture, materials[5].texture);
    EXPECT_EQ(std::set<std::uint32_t>(maps.names().begin(), maps.names().end()).size(), 3u);

    // Another size, another stamp: taken by a name not met before, it is read again.
    dir.write("data/a.png", map_files::pngFile(varied(16, 8, 3), PngKind::Rgb8));
    Material later;
    EXPECT_EQ(capturedLines([&] { later.loadMap("data\\A.JPG", kTextureMap, maps); }),
              (Lines{"[3DS] WARNING: Map 'data\\a.jpg' not found; taking 'data\\a.png'",
                     "[PNG] Texture 'data\\a.png' loaded"}));
    EXPECT_EQ(maps.filesRead(), 4);
    EXPECT_NE(later.texture, materials[0].texture);
    EXPECT_EQ(readLevel(later.texture, 0).width, 16);
}

// Tiny files declaring large pictures, each named by a material of its own:
// each map takes at most half of what the budget has left, so the texels held
// stay within it; reduced maps and left-out maps say so.
TEST_F(ModelMapsTest, TinyMapsDeclaringLargePicturesStayWithinTheBudget) {
    const Picture plain = solid(256, 256, 3, {90, 120, 150, 255});
    const Bytes files[] = {map_files::pngFile(plain, PngKind::Rgb8), map_files::jpegFile(plain, false, false),
                           map_files::bmpRle(plain, 8)};
    for (const Bytes& file : files) EXPECT_LT(file.size(), 4000u) << "not a tiny file";
    const char* kinds[][2] = {{".png", "[PNG]"}, {".jpg", "[JPG]"}, {".bmp", "[BMP]"}};
    constexpr std::uint64_t kBudget = 2 * 256 * 256;
    texture::ModelMaps maps(texture::MapBudget{1024, kBudget});
    Lines expected;
    Lines lines;
    std::vector<int> sides;
    // Shares of what is left: 65536 (whole), 32768, 24576, 16384 (128 x 128), 8192, 6144, 4096
    // (64 x 64), then 2048: below the least a map may take.
    const int sideWanted[] = {256, 128, 128, 128, 64, 64, 64, 0, 0, 0};
    for (int i = 0; i < 10; ++i) {
        const std::string path = std::string("data/t") + std::to_string(i) + kinds[i % 3][0];
        dir.write(path, files[i % 3]);
        Material material;
        const Lines one = capturedLines([&] { material.loadMap(path, kTextureMap, maps); });
        lines.insert(lines.end(), one.begin(), one.end());
        const std::string tag = kinds[i % 3][1];
        const int side = sideWanted[i];
        if (side == 0) {
            expected.push_back("[3DS] WARNING: Map '" + path + "' left out: the model's maps are over their budget");
            EXPECT_FALSE(material.textured);
            continue;
        }
        if (side < 256) {
            expected.push_back(tag + " WARNING: Texture '" + path + "' reduced from 256 x 256 to " +
                               std::to_string(side) + " x " + std::to_string(side) +
                               ": the model's maps are over their budget");
        }
        expected.push_back(tag + " Texture '" + path + "' loaded");
        ASSERT_TRUE(material.textured);
        EXPECT_EQ(readLevel(material.texture, 0).width, side) << path;
        EXPECT_EQ(readLevel(material.texture, 0).height, side) << path;
    }
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(maps.filesRead(), 7);
    std::uint64_t held = 0;
    for (const std::uint32_t name : maps.names()) {
        const TextureLevel level = readLevel(name, 0);
        held += std::uint64_t(level.width) * std::uint64_t(level.height);
    }
    EXPECT_EQ(held, maps.texelsHeld());
    EXPECT_LE(held, kBudget);
}

// A map larger than the GL's side is reduced to it, whatever its kind,
// quietly: the GL asks for it, not the budget.
TEST_F(ModelMapsTest, MapsBeyondTheSideAreReducedNotRefused) {
    const Picture picture = varied(128, 64, 3);
    const struct {
        const char* fileName;
        Bytes file;
        const char* tag;
    } cases[] = {
        {"big.png", map_files::pngFile(picture, PngKind::Rgb8), "[PNG]"},
        {"interlaced.png", map_files::pngFile(picture, PngKind::Rgb8, true), "[PNG]"},
        {"big.jpg", map_files::jpegFile(picture, false, true), "[JPG]"},
        {"classic.bmp", writers::bmpFile(picture), "[BMP]"},
        {"classic.tga", writers::tgaFile(picture), "[TGA]"},
        {"rle.bmp", map_files::bmpRle(stripes(128, 64, 3), 8), "[BMP]"},
        {"rle.tga", map_files::tgaRle(picture), "[TGA]"},
    };
    texture::ModelMaps maps(texture::MapBudget{32, texture::kModelMapTexels});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fileName);
        const std::string path = dir.write(c.fileName, c.file);
        Material material;
        // The map's name is read and printed lower-cased, as a file written
        // on Windows names it.
        EXPECT_EQ(capturedLines([&] { material.loadMap(path, kTextureMap, maps); }),
                  Lines{std::string(c.tag) + " Texture '" + platform::lowerCasedAscii(path) + "' loaded"});
        const TextureLevel level = readLevel(material.texture, 0);
        EXPECT_EQ(level.width, 32);
        EXPECT_EQ(level.height, 16);
    }
}

struct ReducedCase {
    const char* name;
    Bytes file;
    Picture picture;
    std::uint32_t fitSide;
    int factor;
    int tolerance;
};

// The decoders' reduced pictures against the box filter worked out above:
// PNG and RLE BMP rows reduced as they come (an interlaced PNG afterwards),
// JPEG at 1/2, 1/4, 1/8 by its own scaled decode and beyond by the box
// filter over those rows, the other BMP and TGA kinds after their decode;
// sizes not a multiple of the factor, so the edges' partial blocks count.
TEST(ReducedDecodeTest, ReducedPicturesMatchABoxFilteredReference) {
    const Picture odd = varied(37, 21, 3);
    const Picture oddAlpha = varied(37, 21, 4);
    const Picture rows = stripes(37, 21, 3);  // few colours, for a palette
    Picture fullColours(37, 21, 3);  // eight colours, exact in 4 bits of palette and in 5 bits a channel
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 37; ++x) fullColours.set(x, y, (x + y) & 1 ? 255 : 0, (x / 3 + y) & 1 ? 255 : 0, y & 2 ? 255 : 0);
    const ReducedCase cases[] = {
        {"PNG RGB by 2", map_files::pngFile(odd, PngKind::Rgb8), odd, 20, 2, 0},
        {"PNG RGBA by 4", map_files::pngFile(oddAlpha, PngKind::Rgba8), oddAlpha, 10, 4, 0},
        {"PNG palette by 8", map_files::pngFile(rows, PngKind::Palette8), rows, 5, 8, 0},
        {"PNG interlaced by 4", map_files::pngFile(oddAlpha, PngKind::Rgba8, true), oddAlpha, 10, 4, 0},
        {"BMP RLE8 by 2", map_files::bmpRle(rows, 8), rows, 20, 2, 0},
        {"BMP RLE4 by 4", map_files::bmpRle(fullColours, 4), fullColours, 10, 4, 0},
        {"BMP 16-bit by 2, after its decode", map_files::bmp16(fullColours), fullColours, 20, 2, 0},
        {"TGA RLE by 4, after its decode", map_files::tgaRle(oddAlpha), oddAlpha, 10, 4, 0},
        // JPEG's own scaling is not a box filter, but on blocks of one colour it gives their colour.
        {"JPEG by 2", map_files::jpegFile(quadrants(64), false, false), quadrants(64), 32, 2, 6},
        {"JPEG by 8", map_files::jpegFile(quadrants(64), false, true), quadrants(64), 8, 8, 6},
        {"JPEG by 16: 1/8 then the box filter", map_files::jpegFile(quadrants(64), false, false), quadrants(64), 4, 16,
         6},
    };
    for (const ReducedCase& c : cases) {
        SCOPED_TRACE(c.name);
        texture::DecodeLimits limits;
        limits.fitSide = c.fitSide;
        const std::string kind = c.name;
        texture::DecodedImage image =
            kind.rfind("PNG", 0) == 0   ? texture::decodePng(c.file.data(), c.file.size(), limits)
            : kind.rfind("JPEG", 0) == 0 ? texture::decodeJpeg(c.file.data(), c.file.size(), limits)
            : kind.rfind("BMP", 0) == 0  ? texture::decodeBmp(c.file.data(), c.file.size(), limits)
                                         : texture::decodeTga(c.file.data(), c.file.size(), limits);
        if (kind.find("after its decode") != std::string::npos) texture::reduceToFit(image, limits);
        ASSERT_EQ(image.status, texture::DecodedImage::Status::Decoded);
        EXPECT_EQ(image.sourceWidth, std::uint32_t(c.picture.width));
        EXPECT_EQ(image.sourceHeight, std::uint32_t(c.picture.height));
        int width = 0;
        int height = 0;
        const std::vector<Rgba> want = boxReduced(c.picture, c.factor, width, height);
        ASSERT_EQ(image.width, std::uint32_t(width));
        ASSERT_EQ(image.height, std::uint32_t(height));
        ASSERT_EQ(image.channels, c.picture.bytesPerPixel);
        int mismatches = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const Rgba got = pixelOf(image, std::uint32_t(x), std::uint32_t(y));
                const Rgba& expect = want[std::size_t(y) * width + x];
                bool same = true;
                for (int k = 0; k < 4; ++k) same = same && std::abs(got[k] - expect[k]) <= c.tolerance;
                if (!same && mismatches++ == 0) {
                    ADD_FAILURE() << "(" << x << ", " << y << ") is " << got[0] << ' ' << got[1] << ' ' << got[2]
                                  << ' ' << got[3] << ", expected " << expect[0] << ' ' << expect[1] << ' '
                                  << expect[2] << ' ' << expect[3];
                }
            }
        }
        EXPECT_EQ(mismatches, 0);
    }
}

// The factor: halving until both sides fit the side and the texels, each
// side counted at the power of two it is uploaded at.
TEST(ReducedDecodeTest, ReductionIsTheLeastHalvingThatFits) {
    const struct {
        std::uint32_t width, height, fitSide;
        std::uint64_t fitPixels;
        std::uint32_t factor;
    } cases[] = {
        {64, 64, 64, 4096, 1},
        {65, 64, 64, ~0ull, 2},            // one column over the side
        {8192, 8192, 16384, 1u << 24, 2},  // 4096 x 4096 texels
        {6000, 6000, 16384, 1u << 24, 1},  // uploaded at 4096 x 4096, the nearer power
        {7000, 7000, 16384, 1u << 24, 2},  // uploaded at 8192 x 8192 whole; 3500 at 4096
        {100, 1, 8, ~0ull, 16},
        {3, 3, 1, ~0ull, 4},  // a single pixel at last
        {16384, 16384, 16384, 0, 1u << 14},  // nothing fits: the single pixel
    };
    for (const auto& c : cases) {
        texture::DecodeLimits limits;
        limits.fitSide = c.fitSide;
        limits.fitPixels = c.fitPixels;
        EXPECT_EQ(limits.reduction(c.width, c.height), c.factor) << c.width << " x " << c.height;
    }
}

}  // namespace
