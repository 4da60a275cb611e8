// Flat-shaded faces in provoking-vertex form: built from small meshes, and
// drawn in a real headless GL context against the same faces with three
// vertices each.
#include "render/flat_batches.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "model/model_types.h"
#include "render/batch_draw.h"
#include "render/mesh_batches.h"
#include "tests/support/gl_context.h"

namespace {

using Vec = std::array<float, 3>;

// The unit cube's eight shared corners, two triangles a side wound outwards.
const std::vector<float> kCubeCorners = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1};
const std::vector<std::uint16_t> kCubeFaces = {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                                               3, 7, 6, 3, 6, 2, 0, 4, 7, 0, 7, 3, 1, 2, 6, 1, 6, 5};
const Vec kCubeSideNormals[6] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};

struct TestMesh {
    Model3DS model;
    MeshObject mesh;
    TestMesh() {
        model.options.modernMeshes = true;
        mesh.owner = &model;
    }
};

Vec at(const std::vector<float>& xyz, std::size_t v) { return {xyz[3 * v], xyz[3 * v + 1], xyz[3 * v + 2]}; }

// Triangle `t` of `batch` is triangle `f` of the mesh with its corners turned
// (same winding), and its last corner carries `normal`.
void expectTurnedWithNormalLast(const DrawBatch& batch, std::size_t t, const MeshObject& mesh, std::size_t f,
                                const Vec& normal) {
    const std::uint32_t* out = batch.indices.data() + 3 * t;
    bool turned = false;
    for (std::size_t r = 0; r < 3 && !turned; ++r) {
        turned = true;
        for (std::size_t k = 0; k < 3; ++k)
            turned = turned && at(batch.positions, out[k]) == at(mesh.vertices, mesh.faceIndices[3 * f + (r + k) % 3]);
    }
    EXPECT_TRUE(turned) << "triangle " << t;
    const Vec last = at(batch.normals, out[2]);
    for (int a = 0; a < 3; ++a) EXPECT_NEAR(last[a], normal[a], 1e-5) << "triangle " << t;
}

TEST(FlatBatches, CubeWithoutGroupsOrOfAFlatMaterialHasANormalPerLastCorner) {
    for (const bool flatMaterial : {false, true}) {
        TestMesh m;
        m.mesh.vertices = kCubeCorners;
        m.mesh.faceIndices = kCubeFaces;
        if (flatMaterial) m.mesh.smoothingGroups.assign(12, 1);
        m.mesh.faceGroups["box"] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
        m.model.materials["box"].flatShaded = flatMaterial;
        const auto batches = render::buildBatches(m.mesh, m.model.materials);
        ASSERT_EQ(batches.size(), 1u);
        const DrawBatch& b = batches[0];
        EXPECT_TRUE(b.flat);
        ASSERT_EQ(b.indices.size(), 36u);
        // Eight corners taken as last corners, four copies: one a triangle.
        EXPECT_EQ(b.positions.size(), 3u * 12) << flatMaterial;
        std::set<std::uint32_t> lasts;
        for (std::size_t t = 0; t < 12; ++t) {
            expectTurnedWithNormalLast(b, t, m.mesh, t, kCubeSideNormals[t / 2]);
            lasts.insert(b.indices[3 * t + 2]);
        }
        EXPECT_EQ(lasts.size(), 12u);  // no vertex is the last corner of two triangles
    }
}

TEST(FlatBatches, GridTakesAboutAVertexPerTriangle) {
    constexpr std::uint16_t kSide = 40;  // 41 x 41 vertices, 3200 triangles
    TestMesh m;
    for (std::uint16_t y = 0; y <= kSide; ++y)
        for (std::uint16_t x = 0; x <= kSide; ++x) {
            m.mesh.vertices.insert(m.mesh.vertices.end(), {float(x), float(y), 0.1f * float((x * 7 + y * 3) % 5)});
            m.mesh.texCoords.insert(m.mesh.texCoords.end(), {float(x) / kSide, float(y) / kSide});
        }
    std::vector<std::uint16_t> all;
    for (std::uint16_t y = 0; y < kSide; ++y)
        for (std::uint16_t x = 0; x < kSide; ++x) {
            const std::uint16_t a = y * (kSide + 1) + x, b = a + 1, c = a + kSide + 1, d = c + 1;
            m.mesh.faceIndices.insert(m.mesh.faceIndices.end(), {a, b, d, a, d, c});
            all.push_back(std::uint16_t(all.size()));
            all.push_back(std::uint16_t(all.size()));
        }
    m.mesh.faceGroups["ground"] = all;
    const auto batches = render::buildBatches(m.mesh, m.model.materials);
    ASSERT_EQ(batches.size(), 1u);
    const DrawBatch& b = batches[0];
    const std::size_t triangles = all.size();
    ASSERT_EQ(b.indices.size(), 3 * triangles);
    const std::size_t vertices = b.positions.size() / 3;
    EXPECT_GE(vertices, triangles);  // each triangle's last corner is its own
    EXPECT_LE(vertices, triangles + triangles / 20) << "three a triangle would be " << 3 * triangles;
    ASSERT_EQ(b.texCoords.size(), 2 * vertices);
    // Every corner keeps its vertex number's coordinates, copies too.
    for (std::size_t i = 0; i < b.indices.size(); ++i) {
        const std::uint32_t v = b.indices[i];
        const float x = b.positions[3 * v], y = b.positions[3 * v + 1];
        EXPECT_FLOAT_EQ(b.texCoords[2 * v], x / kSide) << i;
        EXPECT_FLOAT_EQ(b.texCoords[2 * v + 1], y / kSide) << i;
    }
}

TEST(FlatBatches, SmoothAndFlatFacesOfOneMaterialGoToTwoBatches) {
    TestMesh m;
    m.mesh.vertices = kCubeCorners;
    m.mesh.faceIndices = kCubeFaces;
    // The lower three sides smooth in one group, the upper three in none;
    // side 5's first triangle listed twice, and one past the faces.
    m.mesh.smoothingGroups = {1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0};
    m.mesh.faceGroups["box"] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 10, 99};
    const auto batches = render::buildBatches(m.mesh, m.model.materials);
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_FALSE(batches[0].flat);
    EXPECT_EQ(batches[0].material, "box");
    EXPECT_EQ(batches[0].indices.size(), 3u * 6);
    // The smooth sides' corners in their file order.
    for (std::size_t i = 0; i < 18; ++i)
        EXPECT_EQ(at(batches[0].positions, batches[0].indices[i]), at(kCubeCorners, kCubeFaces[i])) << i;
    const DrawBatch& flat = batches[1];
    EXPECT_TRUE(flat.flat);
    EXPECT_EQ(flat.material, "box");
    ASSERT_EQ(flat.indices.size(), 3u * 7);
    const std::size_t listed[7] = {6, 7, 8, 9, 10, 11, 10};
    for (std::size_t t = 0; t < 7; ++t) expectTurnedWithNormalLast(flat, t, m.mesh, listed[t], kCubeSideNormals[listed[t] / 2]);
}

// Drawing -------------------------------------------------------------

using Pixels = std::vector<std::uint8_t>;

// The cube, 24 units a side, turned to show three sides under a slanting
// white light (far off, or a point near the cube), drawn into a 64 x 64 picture.
// One context serves every picture of a test.
Pixels drawCube(std::vector<DrawBatch> batches, bool lists, bool pointLight = false) {
    glViewport(0, 0, 64, 64);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-32.0, 32.0, -32.0, 32.0, -64.0, 64.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const GLfloat light[4] = {0.3f, 0.5f, 1.0f, 0.0f};  // directional
    const GLfloat point[4] = {-10.0f, 40.0f, 30.0f, 1.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, pointLight ? point : light);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glClearColor(0.25f, 0.25f, 0.25f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glRotatef(30.0f, 1.0f, 0.0f, 0.0f);
    glRotatef(-40.0f, 0.0f, 1.0f, 0.0f);
    glScalef(24.0f, 24.0f, 24.0f);
    glTranslatef(-0.5f, -0.5f, -0.5f);

    Model3DS model;
    model.options.modernMeshes = true;
    Material grey;
    grey.diffuse = {0.8f, 0.8f, 0.8f};
    grey.ambient = {0.0f, 0.0f, 0.0f};
    model.materials["box"] = grey;
    model.meshes.emplace_back();
    model.meshes.back().owner = &model;
    model.meshes.back().batches = std::move(batches);
    if (lists) {
        EXPECT_TRUE(render::recordBatchLists(model, 1));
    }
    render::drawBatches(model, render::BatchPass::Opaque);
    GLint shadeModel = 0;
    glGetIntegerv(GL_SHADE_MODEL, &shadeModel);
    EXPECT_EQ(shadeModel, GL_SMOOTH);  // given back
    Pixels pixels(64 * 64 * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 64, 64, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    render::releaseBatchLists(model);
    return pixels;
}

// The cube's faces with three vertices each, every one with its face normal.
DrawBatch threeVertexCube() {
    DrawBatch b;
    b.material = "box";
    for (std::size_t i = 0; i < kCubeFaces.size(); ++i) {
        const Vec p = at(kCubeCorners, kCubeFaces[i]);
        b.positions.insert(b.positions.end(), p.begin(), p.end());
        const Vec& n = kCubeSideNormals[i / 6];
        b.normals.insert(b.normals.end(), n.begin(), n.end());
    }
    return b;
}

TEST(FlatBatches, CubeDrawnFlatMatchesItsFacesDrawnWithThreeVerticesEach) {
    TestMesh m;
    m.mesh.vertices = kCubeCorners;
    m.mesh.faceIndices = kCubeFaces;
    m.mesh.faceGroups["box"] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    const auto flat = render::buildBatches(m.mesh, m.model.materials);
    HeadlessGL gl(64, 64);
    const Pixels reference = drawCube({threeVertexCube()}, false);
    // Three sides in three colours, each one colour, beside the background.
    std::set<std::array<std::uint8_t, 3>> colours;
    for (std::size_t i = 0; i < reference.size(); i += 3) colours.insert({reference[i], reference[i + 1], reference[i + 2]});
    EXPECT_EQ(colours.size(), 4u);
    for (const bool lists : {false, true}) {
        const Pixels got = drawCube(flat, lists);
        int differing = 0;
        for (std::size_t i = 0; i < got.size(); ++i) differing += std::abs(int(got[i]) - int(reference[i])) > 2;
        EXPECT_EQ(differing, 0) << (lists ? "lists" : "arrays");
    }
}

// Under a point light a flat triangle is lit as at its last corner: as the
// same triangle with three vertices, the face normal at each, in that order.
TEST(FlatBatches, UnderAPointLightEachTriangleTakesItsLastCornersColour) {
    TestMesh m;
    m.mesh.vertices = kCubeCorners;
    m.mesh.faceIndices = kCubeFaces;
    m.mesh.faceGroups["box"] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    const auto flat = render::buildBatches(m.mesh, m.model.materials);
    ASSERT_EQ(flat.size(), 1u);
    DrawBatch corners;
    corners.material = "box";
    corners.flat = true;
    for (std::size_t i = 0; i < flat[0].indices.size(); ++i) {
        const Vec p = at(flat[0].positions, flat[0].indices[i]);
        const Vec n = at(flat[0].normals, flat[0].indices[i - i % 3 + 2]);
        corners.positions.insert(corners.positions.end(), p.begin(), p.end());
        corners.normals.insert(corners.normals.end(), n.begin(), n.end());
    }
    HeadlessGL gl(64, 64);
    const Pixels reference = drawCube({corners}, false, true);
    const Pixels got = drawCube(flat, false, true);
    int differing = 0;
    for (std::size_t i = 0; i < got.size(); ++i) differing += std::abs(int(got[i]) - int(reference[i])) > 2;
    EXPECT_EQ(differing, 0);
}

}  // namespace
