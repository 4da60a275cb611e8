// The modern reading of meshes: smoothing groups, flat shading,
// transparency and hidden objects taken from the file, and the batches
// finishing builds from them; the classic reading of the same files as it
// was. Hostile lists are bounded by both their chunk and the triangles.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <set>

#include "tests/model/model_fixture.h"
#include "tests/support/gl_context.h"

namespace {

using Lines = std::vector<std::string>;
using Masks = std::vector<std::uint32_t>;

constexpr ModelLoadOptions kModern{.modernMeshes = true};

// An object with `faces` over four vertices, one face group, and a face
// list whose sub-chunks `tail` writes after the group.
Body objectWithFaceList(const std::string& name, const std::vector<std::uint16_t>& faces, const Body& tail) {
    return [=](ByteWriter& w) {
        chunk(w, ChunkId::Object, [&](ByteWriter& o) {
            o.name(name);
            chunk(o, ChunkId::TriangleMesh, [&](ByteWriter& m) {
                writers::vertexList(m, {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0});
                chunk(m, ChunkId::FaceList, [&](ByteWriter& f) {
                    writers::faceRecords(f, faces);
                    std::vector<std::uint16_t> all;
                    for (std::uint16_t t = 0; t < faces.size() / 3; ++t) all.push_back(t);
                    writers::faceGroup(f, "m", all);
                    if (tail) tail(f);
                });
            });
        });
    };
}

const std::vector<std::uint16_t> kTwo = {0, 1, 2, 1, 3, 2};
const std::vector<std::uint16_t> kThree = {0, 1, 2, 1, 3, 2, 0, 1, 3};

struct MaskCase {
    const char* name;
    Bytes file;
    Masks expected;  // the mesh's masks in the modern reading
};

void PrintTo(const MaskCase& c, std::ostream* os) { *os << c.name; }

std::vector<MaskCase> maskCases() {
    return {
        {"OneMaskPerTriangle",
         modelFile(objectWithFaceList("o", kTwo, [](ByteWriter& f) { writers::smoothingGroups(f, {1, 6}); })),
         {1, 6}},
        {"ShortListLeavesTheRestInNoGroup",
         modelFile(objectWithFaceList("o", kThree, [](ByteWriter& f) { writers::smoothingGroups(f, {5}); })),
         {5}},
        // The masks past the triangles are not read; the walk goes on after
        // the chunk and still reads the face group that follows it.
        {"LongListIsCutAtTheTriangles", modelFile(objectWithFaceList("o", {0, 1, 2}, [](ByteWriter& f) {
             writers::smoothingGroups(f, {1, 2, 3});
             writers::faceGroup(f, "after", {0});
         })),
         {1}},
        // A chunk that claims more masks than the file holds: the file's.
        {"ListCutByTheFileEnd",
         [] {
             Bytes file = modelFile(objectWithFaceList("o", kThree, [](ByteWriter& f) {
                 writers::smoothingGroups(f, {7, 8});
             }));
             file.resize(file.size() - 4);  // the second mask, and no end for the chunk
             return file;
         }(),
         {7}},
        {"EmptyChunkIsNoGroup",
         modelFile(objectWithFaceList("o", kTwo, [](ByteWriter& f) { writers::smoothingGroups(f, {}); })), {}},
        // Each face list's masks go to its own triangles: a list without the
        // chunk before one with it leaves its triangles in no group.
        {"EachFaceListMasksItsOwnTriangles",
         modelFile([](ByteWriter& w) {
             chunk(w, ChunkId::Object, [](ByteWriter& o) {
                 o.name("two lists");
                 chunk(o, ChunkId::TriangleMesh, [](ByteWriter& m) {
                     writers::vertexList(m, {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0});
                     chunk(m, ChunkId::FaceList, [](ByteWriter& f) { writers::faceRecords(f, {0, 1, 2}); });
                     chunk(m, ChunkId::FaceList, [](ByteWriter& f) {
                         writers::faceRecords(f, {1, 3, 2});
                         writers::smoothingGroups(f, {4});
                     });
                 });
             });
         }),
         {0, 4}},
    };
}

class SmoothingChunk : public testing::TestWithParam<MaskCase> {
protected:
    HeadlessGL gl;
};

TEST_P(SmoothingChunk, GivesAMaskPerTriangleAtMost) {
    const MaskCase& c = GetParam();
    for (const bool modern : {false, true}) {
        SCOPED_TRACE(modern ? "modern" : "classic");
        const LoadResult loaded = loadBytes(c.file, 1.0f, {}, {.modernMeshes = modern, .keepReadArrays = true});
        ASSERT_FALSE(loaded.lines.empty());
        EXPECT_EQ(loaded.lines.back(), "[3DS] Model 'data\\m.3ds' loaded");
        ASSERT_EQ(loaded.model->meshes.size(), 1u);
        const MeshObject& mesh = loaded.model->meshes[0];
        EXPECT_EQ(mesh.smoothingGroups, modern ? c.expected : Masks{});
        EXPECT_LE(mesh.smoothingGroups.size(), mesh.faceIndices.size() / 3);
        if (!modern) {
            EXPECT_TRUE(mesh.batches.empty());
        }
        if (std::string(c.name) == "LongListIsCutAtTheTriangles") {
            EXPECT_TRUE(mesh.faceGroups.contains("after"));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SmoothingChunk, testing::ValuesIn(maskCases()),
                         [](const testing::TestParamInfo<MaskCase>& info) { return std::string(info.param.name); });

// Materials and objects with every setting the modern reading takes.
Bytes settingsFile() {
    return modelFile([](ByteWriter& w) {
        auto shading = [](ByteWriter& b, std::uint16_t value) {
            chunk(b, ChunkId::Shading, [&](ByteWriter& s) { s.u16(value); });
        };
        material(w, "flat", [&](ByteWriter& b) { shading(b, 1); });
        material(w, "phong", [&](ByteWriter& b) {
            shading(b, 3);
            chunk(b, ChunkId::Transparency, [](ByteWriter& t) { writers::percentInt(t, 40); });
        });
        material(w, "glass", [](ByteWriter& b) {
            chunk(b, ChunkId::Transparency, [](ByteWriter& t) { writers::percentFloat(t, 25.0f); });
        });
        // A transparency chunk without a percentage of its own does not take
        // the one read before it.
        material(w, "stale", [](ByteWriter& b) {
            chunk(b, ChunkId::Shininess, [](ByteWriter& t) { writers::percentInt(t, 70); });
            chunk(b, ChunkId::Transparency);
        });
        material(w, "over", [](ByteWriter& b) {
            chunk(b, ChunkId::Transparency, [](ByteWriter& t) { writers::percentInt(t, 150); });
        });
        writers::ObjectData hidden = triangleObject("hidden");
        hidden.hidden = true;
        writers::objectChunk(w, hidden);
        writers::objectChunk(w, triangleObject("shown"));
    });
}

TEST(ModernSettings, TakenOnlyByTheModernReading) {
    HeadlessGL gl;
    for (const bool modern : {false, true}) {
        SCOPED_TRACE(modern ? "modern" : "classic");
        const LoadResult loaded = loadBytes(settingsFile(), 1.0f, {}, {.modernMeshes = modern});
        const Model3DS& m = *loaded.model;
        struct Expected {
            const char* material;
            float transparency;
            bool flat;
        };
        for (const Expected& e : {Expected{"flat", 0.0f, true}, Expected{"phong", 0.4f, false},
                                  Expected{"glass", 0.25f, false}, Expected{"stale", 0.0f, false},
                                  Expected{"over", 1.0f, false}}) {
            ASSERT_TRUE(m.materials.contains(e.material)) << e.material;
            const Material& material = m.materials.at(e.material);
            EXPECT_FLOAT_EQ(material.transparency, modern ? e.transparency : 0.0f) << e.material;
            EXPECT_EQ(material.flatShaded, modern && e.flat) << e.material;
        }
        EXPECT_FLOAT_EQ(m.materials.at("stale").shininess, 0.7f);
        ASSERT_EQ(meshNames(m), (Lines{"hidden", "shown"}));
        EXPECT_EQ(m.meshes[0].hidden, modern);
        EXPECT_FALSE(m.meshes[1].hidden);
    }
}

// The classic reading of a file with all these chunks is that of the file
// without them: the same lines, meshes, normals and groups, and no batches.
TEST(ModernSettings, ClassicReadingIgnoresTheNewChunks) {
    HeadlessGL gl;
    auto file = [](bool withNew) {
        return modelFile([withNew](ByteWriter& w) {
            material(w, "m", [withNew](ByteWriter& b) {
                if (withNew) chunk(b, ChunkId::Shading, [](ByteWriter& s) { s.u16(1); });
            });
            writers::ObjectData box = {"box", {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0, 0, 0, 1},
                                       {0, 1, 2, 1, 3, 2, 0, 4, 1}, {{"m", {0, 1, 2}}}, {}};
            if (withNew) {
                box.smoothing = {1, 2, 4};
                box.hidden = true;
            }
            writers::objectChunk(w, box);
        });
    };
    const LoadResult plain = loadBytes(file(false));
    const LoadResult marked = loadBytes(file(true));
    EXPECT_NE(file(false).size(), file(true).size());
    EXPECT_EQ(plain.lines, marked.lines);
    ASSERT_EQ(marked.model->meshes.size(), 1u);
    const MeshObject& a = plain.model->meshes[0];
    const MeshObject& b = marked.model->meshes[0];
    EXPECT_EQ(a.vertices, b.vertices);
    EXPECT_EQ(a.normals, b.normals);
    EXPECT_EQ(a.faceGroups, b.faceGroups);
    EXPECT_TRUE(b.smoothingGroups.empty());
    EXPECT_FALSE(b.hidden);
    EXPECT_TRUE(b.batches.empty());
    EXPECT_FALSE(marked.model->materials.at("m").flatShaded);
}

// The sides of a box one smoothing group each: its batch's normals are the
// sides' own, in model axes, with four corners a side.
TEST(ModernMeshes, LoadedBoxWithAGroupPerSideIsFlat) {
    HeadlessGL gl;
    const std::vector<float> corners = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1};
    const std::vector<std::uint16_t> faces = {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                                              3, 7, 6, 3, 6, 2, 0, 4, 7, 0, 7, 3, 1, 2, 6, 1, 6, 5};
    Masks masks;
    for (std::uint32_t t = 0; t < 12; ++t) masks.push_back(1u << (t / 2));
    std::vector<std::uint16_t> all(12);
    for (std::uint16_t t = 0; t < 12; ++t) all[t] = t;
    const Bytes file = modelFile([&](ByteWriter& w) {
        writers::ObjectData box{"box", corners, faces, {{"m", all}}, {}};
        box.smoothing = masks;
        writers::objectChunk(w, box);
    });
    const LoadResult loaded = loadBytes(file, 1.0f, {}, kModern);
    ASSERT_EQ(loaded.model->meshes.size(), 1u);
    const MeshObject& mesh = loaded.model->meshes[0];
    ASSERT_EQ(mesh.batches.size(), 1u);
    const DrawBatch& batch = mesh.batches[0];
    EXPECT_EQ(batch.positions.size(), 3u * 24);
    EXPECT_EQ(batch.indices.size(), 36u);
    // File axes (x, y, z) are model axes (x, z, -y): the file's bottom
    // (z = 0, facing -z) faces -y in the model.
    const std::array<float, 3> sideNormals[6] = {{0, -1, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, -1}, {-1, 0, 0}, {1, 0, 0}};
    for (std::size_t i = 0; i < 36; ++i) {
        const std::uint32_t v = batch.indices[i];
        for (int a = 0; a < 3; ++a) EXPECT_NEAR(batch.normals[3 * v + a], sideNormals[i / 6][a], 1e-6) << i;
    }
    // No classic normals: the modern reading draws from its batches alone.
    EXPECT_TRUE(mesh.normals.empty());
}

// Real-world files, from Debian's gl-117-data; skipped when it is absent.
const std::filesystem::path kGameModels = "/usr/share/games/gl-117/models";

const DrawBatch* onlyBatch(const Model3DS& model, const std::string& mesh) {
    for (const MeshObject& m : model.meshes)
        if (m.name == mesh) return m.batches.size() == 1 ? &m.batches[0] : nullptr;
    return nullptr;
}

// The normals a batch gives the corners at (x, y, z), in model axes.
std::vector<std::array<float, 3>> normalsAt(const DrawBatch& batch, float x, float y, float z) {
    std::vector<std::array<float, 3>> found;
    for (std::size_t v = 0; 3 * v < batch.positions.size(); ++v) {
        const float* p = batch.positions.data() + 3 * v;
        if (std::fabs(p[0] - x) < 1e-3f && std::fabs(p[1] - y) < 1e-3f && std::fabs(p[2] - z) < 1e-3f)
            found.push_back({batch.normals[3 * v], batch.normals[3 * v + 1], batch.normals[3 * v + 2]});
    }
    std::sort(found.begin(), found.end());
    return found;
}

void expectNormals(const std::vector<std::array<float, 3>>& actual, std::vector<std::array<float, 3>> expected) {
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
        for (int a = 0; a < 3; ++a) EXPECT_NEAR(actual[i][a], expected[i][a], 2e-3) << i << " " << a;
}

TEST(RealWorldModel, HouseRoofIsFlatAndEggIsSmooth) {
    if (!std::filesystem::exists(kGameModels / "house1.3ds") || !std::filesystem::exists(kGameModels / "egg.3ds"))
        GTEST_SKIP() << "Debian's gl-117-data is not installed";
    HeadlessGL gl;
    testing::internal::CaptureStdout();  // the maps' lines
    const Model3DS house((kGameModels / "house1.3ds").string().c_str(), 1.0f, kModern);
    const Model3DS egg((kGameModels / "egg.3ds").string().c_str(), 1.0f, kModern);
    testing::internal::GetCapturedStdout();

    // house1.3ds's "Quader04" is a roof: a prism of eight shared corners,
    // each of its six sides in a smoothing group of its own. File corner 0,
    // (-9.2331, 10.6323, 4.9701), meets the bottom (z = 4.9701, facing -z),
    // the gable end x = -9.2331 (facing -x) and the roof's slope, which rises
    // 9.1919 - 4.9701 = 4.2217 over 15.5432 - 10.6323 = 4.9109 in y: its
    // normal is (0, -4.2217, 4.9109) / 6.4759 = (0, -0.6519, 0.7583). In
    // model axes (x, z, -y) the three are (0, -1, 0), (-1, 0, 0) and
    // (0, 0.7583, 0.6519); vertex-averaged normals would give one blend.
    const DrawBatch* roof = onlyBatch(house, "Quader04");
    ASSERT_NE(roof, nullptr);
    expectNormals(normalsAt(*roof, -9.2331f, 4.9701f, -10.6323f), {{0, -1, 0}, {-1, 0, 0}, {0, 0.7583f, 0.6519f}});
    EXPECT_EQ(roof->positions.size(), 3u * 24);  // four corners a side, two of them triangles

    // egg.3ds's "Kugel01" is one smoothing group: a pole and six rings of
    // 20 vertices, none split, so each vertex keeps one normal: 121 vertices.
    // Its pole (0.001, 0.001, 10.8997) is ringed by 20 equal segments, so
    // the normal there points straight up the axis: +y in model axes.
    const DrawBatch* shell = onlyBatch(egg, "Kugel01");
    ASSERT_NE(shell, nullptr);
    EXPECT_EQ(shell->positions.size(), 3u * 121);
    expectNormals(normalsAt(*shell, 0.001f, 10.8997f, -0.001f), {{0, 1, 0}});
}

}  // namespace
