// Resource bounds of the loaders on big and on lying files: the largest
// files the formats allow load whole, files that claim more than they hold
// cost no more memory than their bytes, and every walk ends however the
// chunks are piled. Peak memory is read from the kernel's high-water mark,
// reset before each load.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "model/chunk_ids.h"
#include "model/model_types.h"
#include "tests/support/gl_context.h"
#include "tests/support/temp_dir.h"
#include "tests/texture/map_files.h"
#include "texture/bmp_texture_loader.h"
#include "texture/modern_map.h"
#include "texture/tga_texture_loader.h"
#include "tools/writers/byte_writer.h"
#include "tools/writers/image_writer.h"

namespace {

using writers::ByteWriter;
using writers::Bytes;

constexpr std::uint64_t kMiB = 1024 * 1024;

// Starts a fresh high-water mark of the resident set.
void resetPeakMemory() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The resident set's high-water mark since the last reset, in bytes.
std::uint64_t peakMemory() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stoull(line.substr(6)) * 1024;
    ADD_FAILURE() << "no VmHWM in /proc/self/status";
    return 0;
}

std::uint64_t residentNow() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stoull(line.substr(6)) * 1024;
    return 0;
}

// The peak memory a load added to what the process held before it.
template <typename Load>
std::uint64_t peakGrowth(Load&& load) {
    const std::uint64_t before = residentNow();
    resetPeakMemory();
    load();
    const std::uint64_t peak = peakMemory();
    return peak > before ? peak - before : 0;
}

void begin(ByteWriter& w, ChunkId id) { w.begin(chunkValue(id)); }

std::string lastLine(const std::string& text) {
    const std::size_t end = text.find_last_not_of('\n');
    if (end == std::string::npos) return "";
    const std::size_t start = text.rfind('\n', end);
    return text.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1) + 1);
}

// -- the largest files -------------------------------------------------------

constexpr int kGridVertices = 65535;  // the most a u16 count can hold
constexpr int kGridTriangles = kGridVertices - 2;

// An object of kGridVertices vertices (x = k mod 256, y = k / 256, z = k mod 7
// in file axes), triangles (k, k+1, k+2) all in group "m", and texture
// coordinates.
void gridObject(ByteWriter& w) {
    begin(w, ChunkId::Object);
    w.name("grid");
    begin(w, ChunkId::TriangleMesh);
    begin(w, ChunkId::VertexList);
    w.u16(kGridVertices);
    for (int k = 0; k < kGridVertices; ++k) {
        w.f32(float(k % 256));
        w.f32(float(k / 256));
        w.f32(float(k % 7));
    }
    w.end();
    begin(w, ChunkId::TexCoords);
    w.u16(kGridVertices);
    for (int k = 0; k < kGridVertices; ++k) {
        w.f32(float(k % 256) / 255.0f);
        w.f32(float(k / 256) / 255.0f);
    }
    w.end();
    begin(w, ChunkId::FaceList);
    w.u16(kGridTriangles);
    for (int k = 0; k < kGridTriangles; ++k) {
        w.u16(std::uint16_t(k));
        w.u16(std::uint16_t(k + 1));
        w.u16(std::uint16_t(k + 2));
        w.u16(0);
    }
    begin(w, ChunkId::FaceGroup);
    w.name("m");
    w.u16(kGridTriangles);
    for (int k = 0; k < kGridTriangles; ++k) w.u16(std::uint16_t(k));
    w.end();
    w.end();
    w.end();
    w.end();
}

TEST(LargestFiles, HundredMegabyteModelLoadsWhole) {
    constexpr int kObjects = 54;  // about 1.97 MB each
    TempDir dir;
    std::string path;
    std::uint64_t fileSize = 0;
    {
        ByteWriter w;
        begin(w, ChunkId::Main);
        begin(w, ChunkId::Editor);
        begin(w, ChunkId::MaterialBlock);
        begin(w, ChunkId::MaterialName);
        w.name("m");
        w.end();
        w.end();
        for (int i = 0; i < kObjects; ++i) gridObject(w);
        w.end();
        w.end();
        fileSize = w.size();
        path = dir.write("big.3ds", w.take());
    }
    ASSERT_GE(fileSize, 100 * kMiB);

    HeadlessGL gl;
    std::unique_ptr<Model3DS> model;
    testing::internal::CaptureStdout();
    const std::uint64_t growth = peakGrowth([&] { model = std::make_unique<Model3DS>(path.c_str(), 1.0f); });
    const std::string output = testing::internal::GetCapturedStdout();
    std::fprintf(stderr, "model of %.1f MB: peak memory during the load %.1f MB\n", fileSize / 1e6, growth / 1e6);

    EXPECT_EQ(output, "[3DS] Model '" + path + "' loaded\n");
    ASSERT_EQ(model->meshes.size(), std::size_t(kObjects));
    for (const MeshObject& mesh : model->meshes) {
        ASSERT_EQ(mesh.vertices.size(), std::size_t(3 * kGridVertices));
        ASSERT_EQ(mesh.normals.size(), mesh.vertices.size());
        ASSERT_EQ(mesh.texCoords.size(), std::size_t(2 * kGridVertices));
        ASSERT_EQ(mesh.faceIndices.size(), std::size_t(3 * kGridTriangles));
        ASSERT_EQ(mesh.faceGroups.at("m").size(), std::size_t(3 * kGridTriangles));
    }
    // The last vertex of the last object, (255, 255, 6) in file axes, is
    // stored as (x, z, -y).
    const std::vector<float>& last = model->meshes.back().vertices;
    EXPECT_EQ(last[last.size() - 3], 254.0f);  // 65534 mod 256
    EXPECT_EQ(last[last.size() - 2], 65534.0f - 7.0f * 9362.0f);
    EXPECT_EQ(last[last.size() - 1], -255.0f);
    EXPECT_EQ(model->minX, 0.0f);
    EXPECT_EQ(model->maxX, 255.0f);
    EXPECT_EQ(model->minY, 0.0f);
    EXPECT_EQ(model->maxY, 6.0f);
    EXPECT_EQ(model->minZ, -255.0f);
    EXPECT_EQ(model->maxZ, 0.0f);
    // The file read whole, the model's arrays (about 1.2 times the file) and one
    // working mesh: well under four times the file.
    EXPECT_LT(growth, 4 * fileSize);
}

// An 8192 x 8192 picture in four solid quadrants, alpha 128: the 2 x 2 mipmap
// level holds exactly the four colours, so the whole image was read, in the
// right order.
writers::Picture quadrants() {
    constexpr int kSide = 8192;
    writers::Picture picture(kSide, kSide, 4);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const bool right = x >= kSide / 2, top = y >= kSide / 2;
            if (!top)
                picture.set(x, y, right ? 0 : 255, right ? 255 : 0, 0, 128);
            else
                picture.set(x, y, right ? 255 : 0, right ? 255 : 0, 255, 128);
        }
    return picture;
}

struct BigImageCase {
    const char* file;
    Bytes (*write)(const writers::Picture&);
};

void PrintTo(const BigImageCase& c, std::ostream* out) { *out << c.file; }

class LargestImage : public testing::TestWithParam<BigImageCase> {};

TEST_P(LargestImage, EightThousandSquareAt32BitsLoads) {
    const BigImageCase& c = GetParam();
    TempDir dir;
    std::string path;
    std::uint64_t fileSize = 0;
    {
        const Bytes bytes = c.write(quadrants());
        fileSize = bytes.size();
        path = dir.write(c.file, bytes);
    }
    HeadlessGL gl;
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    testing::internal::CaptureStdout();
    const std::uint64_t growth = peakGrowth([&] {
        if (std::string(c.file).find(".tga") != std::string::npos)
            TgaTextureLoader(path.c_str(), texture);
        else
            BmpTextureLoader(path.c_str(), texture);
    });
    const std::string output = testing::internal::GetCapturedStdout();
    std::fprintf(stderr, "%s of %.1f MB: peak memory during the load %.1f MB\n", c.file, fileSize / 1e6,
                 growth / 1e6);
    ASSERT_EQ(lastLine(output), std::string(std::string(c.file).find(".tga") != std::string::npos ? "[TGA]" : "[BMP]") +
                                    " Texture '" + path + "' loaded");

    glBindTexture(GL_TEXTURE_2D, texture);
    GLint width = 0, height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    const GLint expectedSide = std::min(8192, maxSize);
    EXPECT_EQ(width, expectedSide);
    EXPECT_EQ(height, expectedSide);
    int level = 0;
    while ((expectedSide >> level) > 2) ++level;
    std::vector<std::uint8_t> texels(2 * 2 * 4);
    glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    const std::vector<std::uint8_t> expected = {255, 0,   0,   128, 0,   255, 0,   128,   // bottom row
                                                0,   0,   255, 128, 255, 255, 255, 128};  // top row
    EXPECT_EQ(texels, expected);
}

INSTANTIATE_TEST_SUITE_P(Formats, LargestImage,
                         testing::Values(BigImageCase{"big.bmp", writers::bmpFile},
                                         BigImageCase{"big.tga", writers::tgaFile}),
                         [](const auto& info) { return std::string(info.param.file).substr(4); });

// -- files that claim more than they hold -----------------------------------

Bytes bmpClaiming(std::int32_t width, std::int32_t height, std::uint32_t pixelOffset) {
    writers::Picture tiny(2, 2, 4);
    Bytes bytes = writers::bmpFile(tiny);
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = std::uint8_t(v >> (8 * i));
    };
    put32(10, pixelOffset);
    put32(18, std::uint32_t(width));
    put32(22, std::uint32_t(height));
    return bytes;
}

Bytes tgaClaiming(std::uint16_t width, std::uint16_t height) {
    Bytes bytes = writers::tgaFile(writers::Picture(2, 2, 4));
    bytes[12] = std::uint8_t(width), bytes[13] = std::uint8_t(width >> 8);
    bytes[14] = std::uint8_t(height), bytes[15] = std::uint8_t(height >> 8);
    return bytes;
}

// A 2 x 2 RGBA PNG whose header claims `width` x `height`, checksums right.
Bytes pngClaiming(std::uint32_t width, std::uint32_t height) {
    writers::Picture tiny(2, 2, 4);
    Bytes bytes = map_files::pngFile(tiny, map_files::PngKind::Rgba8);
    for (int i = 0; i < 4; ++i) {
        bytes[16 + std::size_t(i)] = std::uint8_t(width >> (24 - 8 * i));
        bytes[20 + std::size_t(i)] = std::uint8_t(height >> (24 - 8 * i));
    }
    map_files::fixPngCrcs(bytes);
    return bytes;
}

// A 16 x 16 JPEG whose frame header claims `width` x `height`.
Bytes jpegClaiming(std::uint16_t width, std::uint16_t height) {
    Bytes bytes = map_files::jpegFile(writers::Picture(16, 16, 3), false, false);
    for (std::size_t i = 0; i + 8 < bytes.size(); ++i) {
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0) {
            bytes[i + 5] = std::uint8_t(height >> 8), bytes[i + 6] = std::uint8_t(height);
            bytes[i + 7] = std::uint8_t(width >> 8), bytes[i + 8] = std::uint8_t(width);
            break;
        }
    }
    return bytes;
}

// `lists` vertex lists in one object, each claiming the most vertices a count
// can hold but holding one.
Bytes modelOfLyingLists(int lists) {
    ByteWriter w;
    begin(w, ChunkId::Main);
    begin(w, ChunkId::Editor);
    begin(w, ChunkId::Object);
    w.name("liar");
    begin(w, ChunkId::TriangleMesh);
    for (int i = 0; i < lists; ++i) {
        begin(w, ChunkId::VertexList);
        w.u16(0xFFFF);
        w.end();
    }
    w.end();
    w.end();
    w.end();
    w.end(0xFFFFFFFF);  // and a root that claims 4 GB
    return w.take();
}

struct ClaimCase {
    const char* name;
    const char* file;
    Bytes bytes;
    const char* lastLine;  // with {} for the path
};

std::vector<ClaimCase> claimCases() {
    return {
        {"bmp_2G_square", "a.bmp", bmpClaiming(0x7FFFFFFF, 0x7FFFFFFF, 54), "[BMP] ERROR: Texture '{}' is truncated"},
        {"bmp_2G_top_down", "a.bmp", bmpClaiming(0x7FFFFFFF, INT32_MIN, 54), "[BMP] ERROR: Texture '{}' is truncated"},
        {"bmp_rows_past_4G", "a.bmp", bmpClaiming(2, 2, 0xFFFFFFFF), "[BMP] ERROR: Texture '{}' is truncated"},
        {"tga_64K_square", "a.tga", tgaClaiming(0xFFFF, 0xFFFF), "[TGA] ERROR: Texture '{}' is truncated"},
        {"model_lying_counts", "a.3ds", modelOfLyingLists(20000), "[3DS] Model '{}' loaded"},
        // The modern maps: a bomb is refused from its header; a claim the
        // viewer takes gets its pixel buffer, but only what is decoded of it
        // becomes memory (the buffer is not zeroed first).
        {"png_100000_square", "a.png", pngClaiming(100000, 100000),
         "[PNG] ERROR: Texture '{}' is 100000 x 100000, larger than the viewer takes"},
        {"png_8192_square", "a.png", pngClaiming(8192, 8192), "[PNG] ERROR: Texture '{}' is not a readable PNG image"},
        {"jpeg_60000_square", "a.jpg", jpegClaiming(60000, 60000),
         "[JPG] ERROR: Texture '{}' is 60000 x 60000, larger than the viewer takes"},
    };
}

void PrintTo(const ClaimCase& c, std::ostream* out) { *out << c.name; }

class HugeClaim : public testing::TestWithParam<ClaimCase> {};

TEST_P(HugeClaim, CostsNoMoreThanTheFileHolds) {
    const ClaimCase& c = GetParam();
    TempDir dir;
    const std::string path = dir.write(c.file, c.bytes);
    HeadlessGL gl;
    GLuint texture = 0;
    glGenTextures(1, &texture);
    testing::internal::CaptureStdout();
    std::unique_ptr<Model3DS> model;
    const std::uint64_t growth = peakGrowth([&] {
        const std::string name = c.file;
        if (name.ends_with(".png") || name.ends_with(".jpg")) texture = texture::loadModernMap(path).value_or(0);
        if (name.ends_with(".bmp")) BmpTextureLoader(path.c_str(), texture);
        if (name.ends_with(".tga")) TgaTextureLoader(path.c_str(), texture);
        if (name.ends_with(".3ds")) model = std::make_unique<Model3DS>(path.c_str(), 1.0f);
    });
    const std::string output = testing::internal::GetCapturedStdout();
    std::string expected = c.lastLine;
    expected.replace(expected.find("{}"), 2, path);
    EXPECT_EQ(lastLine(output), expected);
    // A few megabytes of slack for the GL driver's own first-use costs.
    EXPECT_LT(growth, c.bytes.size() * 8 + 16 * kMiB) << growth / 1e6 << " MB";
    if (model) {
        EXPECT_TRUE(model->meshes.empty());  // no faces anywhere
    } else {
        glBindTexture(GL_TEXTURE_2D, texture);
        GLint width = -1;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        EXPECT_EQ(width, 0) << "a refused image left a texture image behind";
    }
}

INSTANTIATE_TEST_SUITE_P(Files, HugeClaim, testing::ValuesIn(claimCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// -- every walk ends ----------------------------------------------------------

// Transparency chunks nested a million deep inside a material: the walk's
// nesting is bounded, so the stack is too.
Bytes deeplyNested(int depth) {
    ByteWriter w;
    begin(w, ChunkId::Main);
    begin(w, ChunkId::MaterialBlock);
    begin(w, ChunkId::MaterialName);
    w.name("deep");
    w.end();
    for (int i = 0; i < depth; ++i) begin(w, ChunkId::Transparency);
    for (int i = 0; i < depth; ++i) w.end();
    w.end();
    w.end();
    return w.take();
}

// One object made of half a million one-vertex lists: each list adds to the
// same array, which must not be copied again for every list.
Bytes manySmallLists(int lists) {
    ByteWriter w;
    begin(w, ChunkId::Main);
    begin(w, ChunkId::Object);
    w.name("sand");
    begin(w, ChunkId::TriangleMesh);
    for (int i = 0; i < lists; ++i) {
        begin(w, ChunkId::VertexList);
        w.u16(1);
        w.f32(float(i));
        w.f32(0.0f);
        w.f32(0.0f);
        w.end();
    }
    w.end();
    w.end();
    w.end();
    return w.take();
}

// A material holding `maps` texture-map chunks, each header straight after
// the one before and each declaring 12 bytes (its own header and the next
// one's), so that every map chunk but the first ends past the end of the one
// it sits in; the last declares just its header. An object follows. A walk
// that went back to a chunk's end over bytes read inside it would read each
// chain of maps again from its third link on, as deep as the walk may nest.
Bytes overrunningMaps(int maps) {
    ByteWriter w;
    begin(w, ChunkId::Main);
    begin(w, ChunkId::MaterialBlock);
    for (int i = 0; i < maps; ++i) {
        w.u16(chunkValue(ChunkId::TextureMap));
        w.u32(i + 1 < maps ? 12 : 6);
    }
    w.end();
    begin(w, ChunkId::Object);
    w.name("after");
    begin(w, ChunkId::TriangleMesh);
    begin(w, ChunkId::VertexList);
    w.u16(3);
    for (float f : {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f}) w.f32(f);
    w.end();
    begin(w, ChunkId::FaceList);
    for (std::uint16_t v : {1, 0, 1, 2, 0}) w.u16(v);  // count, a, b, c, flags
    w.end();
    w.end();
    w.end();
    w.end();
    return w.take();
}

std::size_t countLinesStartingWith(const std::string& text, const std::string& prefix) {
    std::size_t count = 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) count += line.rfind(prefix, 0) == 0 ? 1 : 0;
    return count;
}

TEST(EveryWalkEnds, DeepNestingAndManySmallLists) {
    TempDir dir;
    HeadlessGL gl;
    {
        const std::string path = dir.write("deep.3ds", deeplyNested(1000000));
        testing::internal::CaptureStdout();
        const Model3DS model(path.c_str(), 1.0f);
        EXPECT_EQ(lastLine(testing::internal::GetCapturedStdout()), "[3DS] Model '" + path + "' loaded");
        EXPECT_EQ(model.materials.count("deep"), 1u);
    }
    {
        constexpr int kLists = 500000;
        const std::string path = dir.write("sand.3ds", manySmallLists(kLists));
        testing::internal::CaptureStdout();
        const Model3DS model(path.c_str(), 1.0f);
        EXPECT_EQ(lastLine(testing::internal::GetCapturedStdout()), "[3DS] Model '" + path + "' loaded");
        // No faces, so no mesh is kept; the box still covers every vertex.
        EXPECT_TRUE(model.meshes.empty());
        EXPECT_EQ(model.minX, 0.0f);
        EXPECT_EQ(model.maxX, float(kLists - 1));
    }
}

// Chunks whose declared ends run past their parents' are skipped by seeks,
// and the walk goes back to the parent's end; it still reads no byte twice,
// so each map chunk of the file is loaded exactly once (each load prints
// one warning: the maps name no image) and the work stays linear in the
// file's size.
TEST(EveryWalkEnds, ChildrenEndingPastTheirParentsAreReadOnce) {
    constexpr int kMaps = 50000;
    TempDir dir;
    HeadlessGL gl;
    const std::string path = dir.write("maps.3ds", overrunningMaps(kMaps));
    testing::internal::CaptureStdout();
    const Model3DS model(path.c_str(), 1.0f);
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(lastLine(output), "[3DS] Model '" + path + "' loaded");
    EXPECT_EQ(countLinesStartingWith(output, "[3DS] WARNING: Could not load map"), std::size_t(kMaps));
    EXPECT_EQ(model.materials.size(), 1u);
    ASSERT_EQ(model.meshes.size(), 1u);
    EXPECT_EQ(model.meshes[0].name, "after");
}

}  // namespace
