// Meshes placed by the keyframer's first keys: copies of one mesh that
// several nodes name, the check that the first node reproduces the stored
// vertices, parents, pivots, mirrored mesh matrices, and nodes that hostile
// files make up. Files built with the chunk writers, loaded through the real
// driver with the modern reading of meshes.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "model/keyframer.h"
#include "tests/model/model_fixture.h"
#include "tests/support/gl_context.h"

namespace {

using Node = writers::KeyframerNodeData;
using Vec3 = std::array<float, 3>;
using Matrix12 = std::array<float, 12>;

constexpr float kHalfTurn = 3.14159265f;
constexpr Matrix12 kIdentityAxes{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};

Matrix12 shiftedAxes(float x, float y, float z) { return {1, 0, 0, 0, 1, 0, 0, 0, 1, x, y, z}; }

struct MeshSpec {
    writers::ObjectData object;
    Matrix12 matrix = kIdentityAxes;
};

// A triangle of the local points (0,0,0), (1,0,0), (0,1,0) stored where the
// mesh matrix `m` takes them.
MeshSpec placedTriangle(const std::string& name, const Matrix12& m) {
    std::vector<float> xyz;
    for (const Vec3 local : {Vec3{0, 0, 0}, Vec3{1, 0, 0}, Vec3{0, 1, 0}})
        for (int r = 0; r < 3; ++r) xyz.push_back(m[r] * local[0] + m[3 + r] * local[1] + m[6 + r] * local[2] + m[9 + r]);
    return {{name, xyz, {0, 1, 2}, {{"m", {0}}}, {}}, m};
}

// The root holds the editor's meshes, then a keyframer of `nodes` and
// whatever `more` writes into it.
Bytes keyframedFile(const std::vector<MeshSpec>& meshes, const std::vector<Node>& nodes, const Body& more = {}) {
    ByteWriter w;
    writers::beginChunk(w, ChunkId::Main);
    writers::beginChunk(w, ChunkId::Editor);
    for (const MeshSpec& mesh : meshes) writers::objectChunk(w, mesh.object, mesh.matrix);
    w.end();
    writers::beginChunk(w, ChunkId::Keyframer);
    for (const Node& node : nodes) writers::keyframerNode(w, node);
    if (more) more(w);
    w.end();
    w.end();
    return w.take();
}

// The read arrays are kept, for the stored vertices to compare with; the
// keyframer itself reads the batches, as it does when they are let go.
std::unique_ptr<Model3DS> load(const Bytes& file, float scale = 1.0f, bool modern = true, bool keep = true) {
    TempDir dir;
    const std::string path = dir.write("m.3ds", file);
    ModelLoadOptions options;
    options.modernMeshes = modern;
    options.keepReadArrays = keep;
    testing::internal::CaptureStdout();
    auto model = std::make_unique<Model3DS>(path.c_str(), scale, options);
    testing::internal::GetCapturedStdout();
    return model;
}

Vec3 placed(const Matrix4& m, const float* v) {
    return {m[0] * v[0] + m[4] * v[1] + m[8] * v[2] + m[12], m[1] * v[0] + m[5] * v[1] + m[9] * v[2] + m[13],
            m[2] * v[0] + m[6] * v[1] + m[10] * v[2] + m[14]};
}

// The mesh's vertices as each placement puts them, model axes.
std::vector<std::vector<Vec3>> placedCopies(const MeshObject& mesh) {
    std::vector<std::vector<Vec3>> copies;
    for (const Matrix4& m : mesh.placements) {
        copies.emplace_back();
        for (std::size_t i = 0; i + 3 <= mesh.vertices.size(); i += 3) copies.back().push_back(placed(m, &mesh.vertices[i]));
    }
    return copies;
}

std::array<float, 6> bounds(const Model3DS& m) { return {m.minX, m.maxX, m.minY, m.maxY, m.minZ, m.maxZ}; }

void expectNear(const std::vector<Vec3>& got, const std::vector<Vec3>& want, const char* what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t i = 0; i < got.size(); ++i)
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[i][k], want[i][k], 1e-4f) << what << ": vertex " << i << " axis " << k;
}

void expectNear(const std::array<float, 6>& got, const std::array<float, 6>& want) {
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(got[k], want[k], 1e-4f) << "bound " << k;
}

// The stored triangle of placedTriangle in model axes (x, z, −y).
std::vector<Vec3> storedInModelAxes(const MeshObject& mesh) {
    std::vector<Vec3> out;
    for (std::size_t i = 0; i + 3 <= mesh.vertices.size(); i += 3)
        out.push_back({mesh.vertices[i], mesh.vertices[i + 1], mesh.vertices[i + 2]});
    return out;
}

struct PlacementCase {
    const char* name;
    std::vector<MeshSpec> meshes;
    std::vector<Node> nodes;
    float scale;
    // The copies of the first mesh, model axes unscaled, the first copy
    // being the stored vertices; none: drawn as stored.
    std::vector<std::vector<Vec3>> copies;
    std::array<float, 6> box;  // minX .. maxZ, unscaled
};

void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.name; }

const MeshSpec kLegAt10 = placedTriangle("leg", shiftedAxes(10, 0, 0));
// Stored (10,0,0) (11,0,0) (10,1,0); in model axes:
const std::vector<Vec3> kLegStored{{10, 0, 0}, {11, 0, 0}, {10, 0, -1}};

// Parent and pivot: the dummy at (0,0,3) turned a quarter about z, the leg's
// nodes at (2,0,0) and (5,0,0) from it, both with the pivot (1,0,0). The first
// node's matrix is T(0,0,3) R(−90° about z) T(1,0,0): axes (0,−1,0), (1,0,0),
// (0,0,1), origin (0,−1,3), which is the mesh matrix written.
const MeshSpec kLegUnderDummy = placedTriangle("leg", {0, -1, 0, 1, 0, 0, 0, 0, 1, 0, -1, 3});
const Node kDummy{"$$$DUMMY", "turn", 0, 0xFFFF, {0, 0, 0}, {0, 0, 3}, {kHalfTurn / 2, 0, 0, 1}, {1, 1, 1}};

// A mirrored mesh: x turned over, origin (3,0,0).
const MeshSpec kMirrored = placedTriangle("leg", {-1, 0, 0, 0, 1, 0, 0, 0, 1, 3, 0, 0});
const std::vector<Vec3> kMirroredStored{{3, 0, 0}, {2, 0, 0}, {3, 0, -1}};
auto shiftedUp(std::vector<Vec3> points, float by) {
    for (Vec3& p : points) p[1] += by;
    return points;
}

const PlacementCase kPlacementCases[] = {
    // The second node at (−10,0,5) turned a quarter about z: local (1,0,0)
    // goes to (0,−1,0) + (−10,0,5), model axes (−10,5,1).
    {"TwoNodesPlaceTheMeshTwice",
     {kLegAt10},
     {{"leg", "", 0, 0xFFFF, {0, 0, 0}, {10, 0, 0}},
      {"leg", "leg2", 1, 0xFFFF, {0, 0, 0}, {-10, 0, 5}, {kHalfTurn / 2, 0, 0, 1}}},
     1.0f,
     {kLegStored, {{-10, 5, 0}, {-10, 5, 1}, {-9, 5, 0}}},
     {-10, 11, 0, 5, -1, 1}},
    {"ScaledModelScalesThePlacements",
     {kLegAt10},
     {{"leg", "", 0, 0xFFFF, {0, 0, 0}, {10, 0, 0}},
      {"leg", "leg2", 1, 0xFFFF, {0, 0, 0}, {-10, 0, 5}, {kHalfTurn / 2, 0, 0, 1}}},
     2.0f,
     {kLegStored, {{-10, 5, 0}, {-10, 5, 1}, {-9, 5, 0}}},
     {-10, 11, 0, 5, -1, 1}},
    {"KeyScaleScalesTheMeshInItsOwnAxes",
     {kLegAt10},
     {{"leg", "", 0, 0xFFFF, {0, 0, 0}, {10, 0, 0}},
      {"leg", "big", 1, 0xFFFF, {0, 0, 0}, {0, 0, 0}, {0, 0, 0, 1}, {2, 3, 4}}},
     1.0f,
     {kLegStored, {{0, 0, 0}, {2, 0, 0}, {0, 0, -3}}},
     {0, 11, 0, 0, -3, 0}},
    {"FirstNodeContradictsTheVertices",
     {kLegAt10},
     {{"leg", "", 0, 0xFFFF, {0, 0, 0}, {20, 0, 0}}, {"leg", "leg2", 1, 0xFFFF, {0, 0, 0}, {-10, 0, 5}}},
     1.0f,
     {},
     {10, 11, 0, 0, -1, 0}},
    {"OnlyNodeReproducesTheMesh",
     {kLegAt10},
     {{"leg", "", 0, 0xFFFF, {0, 0, 0}, {10, 0, 0}}},
     1.0f,
     {},
     {10, 11, 0, 0, -1, 0}},
    // The second copy: local (0,0,0) at T(0,0,3) R (4,0,0) = (0,−4,3),
    // (1,0,0) at (0,−5,3), (0,1,0) at (1,−4,3); model axes below.
    {"ParentChainAndPivot",
     {kLegUnderDummy},
     {kDummy,
      {"leg", "", 1, 0, {1, 0, 0}, {2, 0, 0}},
      {"leg", "leg2", 2, 0, {1, 0, 0}, {5, 0, 0}}},
     1.0f,
     {{{0, 3, 1}, {0, 3, 2}, {1, 3, 1}}, {{0, 3, 4}, {0, 3, 5}, {1, 3, 4}}},
     {0, 1, 3, 3, 1, 5}},
    // Parents are found by node id, wherever in the list they stand.
    {"ParentAfterItsChildren",
     {kLegUnderDummy},
     {{"leg", "", 1, 7, {1, 0, 0}, {2, 0, 0}},
      {"leg", "leg2", 2, 7, {1, 0, 0}, {5, 0, 0}},
      {"$$$DUMMY", "turn", 7, 0xFFFF, {0, 0, 0}, {0, 0, 3}, {kHalfTurn / 2, 0, 0, 1}}},
     1.0f,
     {{{0, 3, 1}, {0, 3, 2}, {1, 3, 1}}, {{0, 3, 4}, {0, 3, 5}, {1, 3, 4}}},
     {0, 1, 3, 3, 1, 5}},
    // The keys hold no reflection, the mesh matrix does: the mirror goes
    // between the pivot and M⁻¹. The first node at (2,0,0) with pivot
    // (1,0,0) reproduces the vertices only so (a mirror taken after the
    // pivot needs (4,0,0)); the second node is the same lifted by 5.
    {"NegativeDeterminantMirrorsTheMesh",
     {kMirrored},
     {{"leg", "", 0, 0xFFFF, {1, 0, 0}, {2, 0, 0}}, {"leg", "up", 1, 0xFFFF, {1, 0, 0}, {2, 0, 5}}},
     1.0f,
     {kMirroredStored, shiftedUp(kMirroredStored, 5)},
     {2, 3, 0, 5, -1, 0}},
    // The keys hold the reflection themselves (a negative scale, as files
    // mirrored through a parent have it): no second mirror.
    {"NegativeScaleCarriesTheMirror",
     {kMirrored},
     {{"leg", "", 0, 0xFFFF, {0, 0, 0}, {3, 0, 0}, {0, 0, 0, 1}, {-1, 1, 1}},
      {"leg", "up", 1, 0xFFFF, {0, 0, 0}, {3, 0, 5}, {0, 0, 0, 1}, {-1, 1, 1}}},
     1.0f,
     {kMirroredStored, shiftedUp(kMirroredStored, 5)},
     {2, 3, 0, 5, -1, 0}},
    // Hostile hierarchies. A parent id that names no node: the node is a root.
    {"MissingParentMakesARoot",
     {kLegAt10},
     {{"leg", "", 0, 40, {0, 0, 0}, {10, 0, 0}}, {"leg", "leg2", 1, 41, {0, 0, 0}, {10, 0, 5}}},
     1.0f,
     {kLegStored, shiftedUp(kLegStored, 5)},
     {10, 11, 0, 5, -1, 0}},
    {"ParentCycleIsNotPlaced",
     {kLegAt10},
     {{"leg", "", 0, 1, {0, 0, 0}, {10, 0, 0}}, {"leg", "leg2", 1, 0, {0, 0, 0}, {10, 0, 5}}},
     1.0f,
     {},
     {10, 11, 0, 0, -1, 0}},
    {"OwnParentIsNotPlaced",
     {kLegAt10},
     {{"leg", "", 0, 0xFFFF, {0, 0, 0}, {10, 0, 0}}, {"leg", "leg2", 1, 1, {0, 0, 0}, {10, 0, 5}}},
     1.0f,
     {},
     {10, 11, 0, 0, -1, 0}},
    {"DummyInACycleAboveTheSecondNode",
     {kLegAt10},
     {{"leg", "", 0, 0xFFFF, {0, 0, 0}, {10, 0, 0}},
      {"$$$DUMMY", "a", 5, 6},
      {"$$$DUMMY", "b", 6, 5},
      {"leg", "leg2", 1, 5, {0, 0, 0}, {10, 0, 5}}},
     1.0f,
     {},
     {10, 11, 0, 0, -1, 0}},
    // A key position far beyond a float's range puts the copy nowhere.
    {"CopyOutOfRangeIsNotPlaced",
     {kLegAt10},
     {{"leg", "", 0, 0xFFFF, {0, 0, 0}, {10, 0, 0}},
      {"leg", "far", 1, 0xFFFF, {0, 0, 0}, {0, 0, 0}, {0, 0, 0, 1}, {3e38f, 3e38f, 3e38f}}},
     1.0f,
     {},
     {10, 11, 0, 0, -1, 0}},
};

class KeyframerPlacement : public testing::TestWithParam<PlacementCase> {
protected:
    HeadlessGL gl;
};

TEST_P(KeyframerPlacement, PlacesTheCopies) {
    const PlacementCase& c = GetParam();
    const auto model = load(keyframedFile(c.meshes, c.nodes), c.scale);
    ASSERT_EQ(model->meshes.size(), 1u);
    const MeshObject& mesh = model->meshes[0];
    auto copies = placedCopies(mesh);
    for (auto& copy : copies)
        for (Vec3& p : copy)
            for (float& x : p) x /= c.scale;
    ASSERT_EQ(copies.size(), c.copies.size());
    for (std::size_t i = 0; i < copies.size(); ++i) expectNear(copies[i], c.copies[i], "copy");
    if (!c.copies.empty()) {
        auto stored = storedInModelAxes(mesh);
        for (Vec3& p : stored)
            for (float& x : p) x /= c.scale;
        expectNear(stored, c.copies[0], "stored");
    }
    auto box = bounds(*model);
    for (float& x : box) x /= c.scale;
    expectNear(box, c.box);
    // The same placements and bounds when the read arrays are let go.
    const auto released = load(keyframedFile(c.meshes, c.nodes), c.scale, true, false);
    EXPECT_TRUE(released->meshes[0].vertices.empty());
    EXPECT_EQ(released->meshes[0].placements, mesh.placements);
    EXPECT_EQ(bounds(*released), bounds(*model));
}

INSTANTIATE_TEST_SUITE_P(Cases, KeyframerPlacement, testing::ValuesIn(kPlacementCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The check is made for the file: one mesh whose first node contradicts its
// vertices leaves every mesh as stored, also one that its nodes would place.
TEST(KeyframerTrust, OneContradictedMeshLeavesEveryMeshAsStored) {
    HeadlessGL gl;
    const MeshSpec arm = placedTriangle("arm", shiftedAxes(0, 4, 0));
    const std::vector<Node> placing{{"leg", "", 0, 0xFFFF, {0, 0, 0}, {10, 0, 0}},
                                    {"leg", "leg2", 1, 0xFFFF, {0, 0, 0}, {10, 0, 5}}};
    auto withArm = [&](float armY) {
        auto nodes = placing;
        nodes.push_back({"arm", "", 2, 0xFFFF, {0, 0, 0}, {0, armY, 0}});
        return load(keyframedFile({kLegAt10, arm}, nodes));
    };
    const auto agreeing = withArm(4);
    ASSERT_EQ(agreeing->meshes.size(), 2u);
    EXPECT_EQ(agreeing->meshes[0].placements.size(), 2u);
    EXPECT_TRUE(agreeing->meshes[1].placements.empty());  // its only node reproduces it

    const auto contradicting = withArm(4.5f);
    ASSERT_EQ(contradicting->meshes.size(), 2u);
    EXPECT_TRUE(contradicting->meshes[0].placements.empty());
    EXPECT_TRUE(contradicting->meshes[1].placements.empty());
}

// Within 0.1 % of the bounds' diagonal (here 10): a first node 0.009 off
// is taken, one 0.011 off is not.
TEST(KeyframerTrust, ReproducedWithinATenthOfAPercentOfTheBounds) {
    HeadlessGL gl;
    const MeshSpec wide{{"wide", {0, 0, 0, 6, 0, 0, 0, 8, 0}, {0, 1, 2}, {{"m", {0}}}, {}}, kIdentityAxes};
    for (const auto& [offset, placed] : {std::pair{0.009f, true}, std::pair{0.011f, false}}) {
        const auto model = load(keyframedFile({wide}, {{"wide", "", 0, 0xFFFF, {0, 0, 0}, {offset, 0, 0}},
                                                       {"wide", "b", 1, 0xFFFF, {0, 0, 0}, {0, 0, 9}}}));
        ASSERT_EQ(model->meshes.size(), 1u);
        EXPECT_EQ(model->meshes[0].placements.size(), placed ? 2u : 0u) << "offset " << offset;
    }
}

// The classic reading reads neither the mesh matrix nor the keyframer: the
// first file's matrix stays the identity, the second file's keyframer (which
// would place its mesh twice with that identity) places nothing.
TEST(KeyframerTrust, ClassicReadingKeepsTheStoredMeshes) {
    HeadlessGL gl;
    const std::vector<Node> twoLegs{{"leg", "", 0, 0xFFFF, {0, 0, 0}, {10, 0, 0}},
                                    {"leg", "leg2", 1, 0xFFFF, {0, 0, 0}, {-10, 0, 5}}};
    const auto shifted = load(keyframedFile({kLegAt10}, twoLegs), 1.0f, false);
    ASSERT_EQ(shifted->meshes.size(), 1u);
    EXPECT_EQ(shifted->meshes[0].meshMatrix, kIdentityAxes);

    const MeshSpec atOrigin = placedTriangle("leg", kIdentityAxes);
    const std::vector<Node> twoAtOrigin{{"leg", "", 0, 0xFFFF}, {"leg", "leg2", 1, 0xFFFF, {0, 0, 0}, {0, 0, 5}}};
    for (const bool modern : {true, false}) {
        const auto model = load(keyframedFile({atOrigin}, twoAtOrigin), 1.0f, modern);
        ASSERT_EQ(model->meshes.size(), 1u);
        EXPECT_EQ(model->meshes[0].placements.size(), modern ? 2u : 0u);
        expectNear(bounds(*model), {0, 1, 0, modern ? 5.0f : 0.0f, -1, 0});
    }
}

// A deep chain of dummies above the second node: refused past the depth
// limit, placed within it.
TEST(KeyframerTrust, DeepHierarchiesAreRefused) {
    HeadlessGL gl;
    for (const auto& [depth, placed] : {std::pair{100, true}, std::pair{300, false}}) {
        std::vector<Node> nodes{{"leg", "", 0, 0xFFFF, {0, 0, 0}, {10, 0, 0}}};
        for (int d = 0; d < depth; ++d)  // dummy 1 + d hangs below dummy 2 + d; the last one is a root
            nodes.push_back({"$$$DUMMY", "d", 1 + d, static_cast<std::uint16_t>(d + 1 == depth ? 0xFFFF : 2 + d),
                             {0, 0, 0}, {0, 0, d == 0 ? 5.0f : 0.0f}});
        nodes.push_back({"leg", "leg2", 1000, 1, {0, 0, 0}, {10, 0, 0}});
        const auto model = load(keyframedFile({kLegAt10}, nodes));
        ASSERT_EQ(model->meshes.size(), 1u);
        ASSERT_EQ(model->meshes[0].placements.size(), placed ? 2u : 0u) << "depth " << depth;
        if (placed) expectNear(placedCopies(model->meshes[0])[1], shiftedUp(kLegStored, 5), "deep copy");
    }
}

// A large mesh that many nodes name: past the budget of placed vertices
// (2^26, here 1025 copies of 65 535 vertices) it is drawn as stored.
TEST(KeyframerTrust, CopiesPastTheVertexBudgetAreNotPlaced) {
    HeadlessGL gl;
    // Every vertex drawn once, in 21,845 smooth triangles side by side.
    MeshSpec large{{"large", std::vector<float>(3 * 65535, 0.0f), {}, {{"m", {}}}, {}}, kIdentityAxes};
    for (std::size_t i = 0; i < 65535; ++i) {
        large.object.xyz[3 * i] = static_cast<float>(i % 256);
        large.object.xyz[3 * i + 1] = i % 3 == 1 ? 1.0f : 0.0f;
        large.object.faces.push_back(static_cast<std::uint16_t>(i));
    }
    for (std::uint16_t t = 0; t < 65535 / 3; ++t) large.object.groups[0].second.push_back(t);
    large.object.smoothing.assign(65535 / 3, 1);
    std::vector<Node> nodes;
    for (int n = 0; n < 1025; ++n) nodes.push_back({"large", "", n, 0xFFFF, {0, 0, 0}, {0, 0, n == 0 ? 0.0f : 1.0f}});
    const auto model = load(keyframedFile({large}, nodes));
    ASSERT_EQ(model->meshes.size(), 1u);
    EXPECT_TRUE(model->meshes[0].placements.empty());
    expectNear(bounds(*model), {0, 255, 0, 0, -1, 0});
}

// --- Reading the nodes ---

Bytes keyframerContents(const Body& body) {
    ByteWriter w;
    body(w);
    return w.take();
}

std::vector<keyframer::Node> readAll(const Bytes& contents) {
    return keyframer::readNodes(std::span<const unsigned char>(contents.data(), contents.size()));
}

TEST(KeyframerNodes, ReadsHeaderInstancePivotIdAndFirstKeys) {
    const Bytes contents = keyframerContents([](ByteWriter& w) {
        w.begin(0xB00A);  // the keyframer header, skipped
        w.u16(5);
        w.name("MAXSCENE");
        w.u32(100);
        w.end();
        writers::keyframerNode(w, {"legs-name-longer-than-twenty", "left", 12, 3, {1, 2, 3}, {4, 5, 6}, {0.5f, 0, 1, 0},
                                   {7, 8, 9}});
        w.begin(0xB001);  // an ambient node: a node, it takes a place
        w.end();
        writers::keyframerNode(w, {"arm", "", -1, 12});
    });
    const auto nodes = readAll(contents);
    ASSERT_EQ(nodes.size(), 3u);
    const keyframer::Node& leg = nodes[0];
    EXPECT_EQ(leg.name, "legs-name-longer-tha");  // 20 bytes kept, as mesh names
    EXPECT_EQ(leg.instance, "left");
    EXPECT_EQ(leg.id, 12);
    EXPECT_EQ(leg.parent, 3);
    EXPECT_EQ(leg.pivot, (std::array<float, 3>{1, 2, 3}));
    EXPECT_EQ(leg.position, (std::array<float, 3>{4, 5, 6}));
    EXPECT_EQ(leg.rotation, (std::array<float, 4>{0.5f, 0, 1, 0}));
    EXPECT_EQ(leg.scale, (std::array<float, 3>{7, 8, 9}));
    EXPECT_EQ(nodes[1].kind, 0xB001);
    EXPECT_EQ(nodes[2].id, 2);  // no node-id chunk: its place among the nodes
    EXPECT_EQ(nodes[2].parent, 12);
}

struct TrackCase {
    const char* name;
    std::uint16_t keyFlags;
    std::uint32_t keyCount;
    std::vector<float> values;
    std::array<float, 3> position;  // as read
};

void PrintTo(const TrackCase& c, std::ostream* os) { *os << c.name; }

const TrackCase kTrackCases[] = {
    {"PlainKey", 0, 1, {1, 2, 3}, {1, 2, 3}},
    {"TensionAndBiasBeforeTheValues", 0x05, 1, {1, 2, 3}, {1, 2, 3}},
    {"AllFiveOptionalFields", 0x1F, 1, {1, 2, 3}, {1, 2, 3}},
    {"UnknownFlagBitsAddNothing", 0xFFE0, 1, {1, 2, 3}, {1, 2, 3}},
    {"CountBeyondTheBytesTakesTheFirstKey", 0, 0xFFFFFFFF, {1, 2, 3}, {1, 2, 3}},
    {"NoKeysKeepsTheDefault", 0, 0, {1, 2, 3}, {0, 0, 0}},
    {"KeyCutShortKeepsTheDefault", 0, 1, {1, 2}, {0, 0, 0}},
    {"OptionalFieldsCutShortKeepTheDefault", 0x1F, 1, {}, {0, 0, 0}},
};

class KeyframerTracks : public testing::TestWithParam<TrackCase> {};

TEST_P(KeyframerTracks, TakesTheFirstKey) {
    const TrackCase& c = GetParam();
    const Bytes contents = keyframerContents([&](ByteWriter& w) {
        w.begin(0xB002);
        writers::keyTrack(w, 0xB020, c.values, c.keyFlags, c.keyCount);
        w.end();
    });
    const auto nodes = readAll(contents);
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes[0].position, c.position);
}

INSTANTIATE_TEST_SUITE_P(Cases, KeyframerTracks, testing::ValuesIn(kTrackCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Every prefix of a keyframer, each in its own allocation so that the
// sanitizer sees its real end: the nodes read hold whole values only, each
// either the file's or the default.
TEST(KeyframerNodes, EveryPrefixReadsWholeValuesOnly) {
    const Node full{"leg", "copy", 4, 9, {1, 2, 3}, {4, 5, 6}, {0.5f, 0, 0, 1}, {7, 8, 9}};
    const Bytes contents = keyframerContents([&](ByteWriter& w) {
        writers::keyframerNode(w, full);
        writers::keyframerNode(w, full);
    });
    const keyframer::Node defaults;
    for (std::size_t n = 0; n <= contents.size(); ++n) {
        const std::vector<unsigned char> prefix(contents.begin(), contents.begin() + static_cast<std::ptrdiff_t>(n));
        const auto nodes = keyframer::readNodes(std::span<const unsigned char>(prefix.data(), prefix.size()));
        ASSERT_LE(nodes.size(), 2u) << "prefix " << n;
        for (const keyframer::Node& node : nodes) {
            EXPECT_TRUE(node.position == defaults.position || node.position == (std::array<float, 3>{4, 5, 6})) << n;
            EXPECT_TRUE(node.rotation == defaults.rotation || node.rotation == (std::array<float, 4>{0.5f, 0, 0, 1})) << n;
            EXPECT_TRUE(node.scale == defaults.scale || node.scale == (std::array<float, 3>{7, 8, 9})) << n;
            EXPECT_TRUE(node.pivot == defaults.pivot || node.pivot == (std::array<float, 3>{1, 2, 3})) << n;
            EXPECT_TRUE(node.parent == keyframer::kNoParent || node.parent == 9) << n;
            EXPECT_TRUE(std::string("leg").starts_with(node.name)) << n;
        }
        if (n == contents.size()) {
            ASSERT_EQ(nodes.size(), 2u);
            EXPECT_EQ(nodes[1].scale, (std::array<float, 3>{7, 8, 9}));
        }
    }
}

// --- Real-world files ---

// The keyframer chunk's contents of a file whose root holds one.
Bytes keyframerOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (std::size_t at = 6; at + 6 <= file.size();) {
        std::uint16_t id;
        std::uint32_t length;
        std::memcpy(&id, &file[at], 2);
        std::memcpy(&length, &file[at + 2], 4);
        if (length < 6 || length > file.size() - at) break;
        if (id == 0xB000) return Bytes(file.begin() + static_cast<std::ptrdiff_t>(at + 6),
                                       file.begin() + static_cast<std::ptrdiff_t>(at + length));
        at += length;
    }
    return {};
}

// Game models made in a modeller that mirrors parts through a parent's
// negative scale: tank1's pCylinder5 has a mesh matrix of negative
// determinant below such a parent, and its first node reproduces it without
// a further mirror; base1's nodes turn its parts by several angles (a
// quarter turn, 0.1 and 3.1 radians) about their axes; house1's keyframer
// scales two walls away from their stored vertices. Neither has instances, so both are drawn as stored.
TEST(KeyframerRealFiles, GameModelsTrustedOrNotAsTheirVerticesSay) {
    const std::string folder = "/usr/share/games/gl-117/models/";
    if (!std::filesystem::exists(folder + "tank1.3ds")) GTEST_SKIP() << "gl-117-data is not installed";
    HeadlessGL gl;
    for (const auto& [file, trusted] : {std::pair{"tank1.3ds", true}, std::pair{"gl-14.3ds", true},
                                        std::pair{"base1.3ds", true}, std::pair{"house1.3ds", false}}) {
        const std::string path = folder + file;
        ModelLoadOptions options;
        options.modernMeshes = true;
        testing::internal::CaptureStdout();
        const Model3DS model(path.c_str(), 1.0f, options);
        testing::internal::GetCapturedStdout();
        const Bytes contents = keyframerOf(path);
        ASSERT_FALSE(contents.empty()) << file;
        const auto nodes = keyframer::readNodes(std::span<const unsigned char>(contents.data(), contents.size()));
        const keyframer::Placing placing = keyframer::place(model, nodes);
        EXPECT_EQ(placing.trusted, trusted) << file;
        for (const MeshObject& mesh : model.meshes) EXPECT_TRUE(mesh.placements.empty()) << file << " " << mesh.name;
    }
}

TEST(KeyframerRealFiles, MirroredMeshOfTheTank) {
    const std::string path = "/usr/share/games/gl-117/models/tank1.3ds";
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "gl-117-data is not installed";
    HeadlessGL gl;
    ModelLoadOptions options;
    options.modernMeshes = true;
    testing::internal::CaptureStdout();
    const Model3DS model(path.c_str(), 1.0f, options);
    testing::internal::GetCapturedStdout();
    const MeshObject* cylinder = nullptr;
    for (const MeshObject& mesh : model.meshes)
        if (mesh.name == "pCylinder5") cylinder = &mesh;
    ASSERT_NE(cylinder, nullptr);
    const auto& m = cylinder->meshMatrix;
    const float det = m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
                      m[2] * (m[3] * m[7] - m[4] * m[6]);
    EXPECT_LT(det, 0.0f);
}

}  // namespace
