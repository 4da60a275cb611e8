// Meshes loaded with modernMeshes, drawn from their batches in a real
// headless GL context. Each scene maps one model unit to one pixel
// (orthographic 64 x 64, depth from z = 1 nearest to z = -1) and is checked
// by reading pixels back; every case is drawn from the arrays and again
// from recorded display lists.
#include "model/model_types.h"
#include "render/batch_draw.h"
#include "tests/support/gl_context.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Rgb = std::array<int, 3>;

// The clear colour 0.25 is 63.75 on the 0 to 255 scale, which reads back as 64 in each channel;
// changing glClearColor in Scene means changing this and every blended value expected over the
// background.
constexpr Rgb kBackground{64, 64, 64};
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kGreen{0, 255, 0};
constexpr Rgb kBlack{0, 0, 0};

// An axis-aligned rectangle at depth z: four vertices of one normal and
// one coordinate pair per corner.
struct Rect {
    // The corner (x0, y0) must be the lower left one for the winding below to hold. Batches of one
    // mesh may overlap freely, as z decides what is in front.
    float x0, y0, x1, y1;
    float z = 0.0f;
    std::array<float, 3> normal{0.0f, 0.0f, 1.0f};
    bool back = false;  // wound clockwise: facing away from the viewer
    std::array<float, 4> uv{0.0f, 0.0f, 1.0f, 1.0f};  // s, t at (x0, y0) and at (x1, y1)
};

// Adds to the batch that already has this material name, or starts one, so a mesh never gets two
// batches of one name from here. That is how two rectangles with different names in one mesh
// become two batches.
void addRect(MeshObject& mesh, const std::string& material, const Rect& r) {
    DrawBatch* batch = nullptr;
    for (DrawBatch& b : mesh.batches) {
        if (b.material == material) batch = &b;
    }
    if (batch == nullptr) {
        mesh.batches.emplace_back();
        batch = &mesh.batches.back();
        batch->material = material;
    }
    // Three floats make a vertex, so this is the number of the first new one, and it has to be
    // taken before the corners are appended. A second rectangle in the same batch starts at 4 and
    // its triangles become 4, 5, 6 and 4, 6, 7.
    const auto first = static_cast<std::uint32_t>(batch->positions.size() / 3);
    const float corners[4][4] = {{r.x0, r.y0, r.uv[0], r.uv[1]},
                                 {r.x1, r.y0, r.uv[2], r.uv[1]},
                                 {r.x1, r.y1, r.uv[2], r.uv[3]},
                                 {r.x0, r.y1, r.uv[0], r.uv[3]}};
    for (const auto& c : corners) {
        batch->positions.insert(batch->positions.end(), {c[0], c[1], r.z});
        batch->normals.insert(batch->normals.end(), r.normal.begin(), r.normal.end());
        batch->texCoords.insert(batch->texCoords.end(), {c[2], c[3]});
    }
    // Both triangles run anticlockwise as the viewer sees them, which GL takes as front by
    // default; the order for a back rectangle swaps the last two corners of each.
    std::vector<std::uint32_t> order = {0, 1, 2, 0, 2, 3};
    if (r.back) order = {0, 2, 1, 0, 3, 2};
    for (std::uint32_t k : order) batch->indices.push_back(first + k);
}

// Ambient is zero so that a lit face shows its diffuse part alone: full colour when its normal
// points at the light, black when it points away. A transparency of 0.5 mixes the colour half and
// half with what is behind it.
Material colour(float r, float g, float b, float transparency = 0.0f) {
    Material m;
    m.diffuse = {r, g, b};
    m.ambient = {0.0f, 0.0f, 0.0f};
    m.transparency = transparency;
    return m;
}

// Columns first: a move by (x, y, 0) after a scale by (sx, sy, sz).
Matrix4 moveAndScale(float x, float y, float sx = 1.0f, float sy = 1.0f, float sz = 1.0f) {
    return {sx, 0, 0, 0, 0, sy, 0, 0, 0, 0, sz, 0, x, y, 0, 1};
}

// A 2 x 1 RGBA map: the left texel opaque green, the right one wholly transparent red.
GLuint cutOutMap() {
    // The transparent texel is red on purpose: a draw that ignored alpha would show red there
    // instead of the background.
    const std::uint8_t texels[8] = {0, 255, 0, 255, 255, 0, 0, 0};
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Nearest filtering keeps the two texels from mixing. The default minifying filter also
    // expects mipmaps, and with only level 0 given the texture would be incomplete and not applied
    // at all.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    // With nothing left bound, a draw that shows the map must have bound it itself.
    glBindTexture(GL_TEXTURE_2D, 0);
    return name;
}

// The models of one scene, in one GL context with the opened scene's state.
class Scene {
public:
    // The context is a member, so it exists before this body makes its first GL call. Lighting
    // stays off here; a case that wants it has it switched on after its models are built.
    Scene() {
        glViewport(0, 0, gl_.width(), gl_.height());
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0.0, 64.0, 0.0, 64.0, -1.0, 1.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(0.25f, 0.25f, 0.25f, 1.0f);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_TEXTURE_2D);
        glEnable(GL_LIGHT0);  // white, directional along -z
        const GLfloat noAmbient[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        // GL starts with a global ambient of 0.2. Setting it to zero lets a face turned from the
        // light come out exactly black.
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, noAmbient);
    }

    // Each model is allocated on its own, so its address holds when the vector grows; the meshes
    // keep that address as their owner.
    Model3DS& addModel() {
        models.push_back(std::make_unique<Model3DS>());
        models.back()->options.modernMeshes = true;
        return *models.back();
    }

    // Static, so that a test which only counts triangles can build a model without a GL context.
    // Callers finish with one returned mesh before they add the next.
    static MeshObject& addMesh(Model3DS& model) {
        model.meshes.emplace_back();
        model.meshes.back().owner = &model;
        return model.meshes.back();
    }

    // Every model's opaque batches, then every model's transparent ones.
    void frame() {
        // The depth clear obeys the depth mask. If the transparent pass left the mask off, the
        // next frame would keep the old depths.
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // Two loops rather than one: blending mixes with the colour already in the buffer, so each
        // opaque surface has to be there before the first transparent one of any model.
        for (auto& model : models) render::drawBatches(*model, render::BatchPass::Opaque);
        for (auto& model : models) render::drawBatches(*model, render::BatchPass::Transparent);
    }

    Rgb pixel(int x, int y) const {
        const auto p = gl_.pixel(x, y);
        return {p[0], p[1], p[2]};
    }

    std::vector<std::unique_ptr<Model3DS>> models;

private:
    HeadlessGL gl_{64, 64};
};

// Coordinates are in scene units with y counted from the bottom, since one unit is one pixel.
struct Probe {
    int x, y;
    Rgb want;
};

// The build function is a plain pointer, so the lambdas can capture nothing. It runs with the
// scene's context current, which lets it create textures.
struct BatchCase {
    const char* name;
    void (*build)(Scene&);
    std::vector<Probe> probes;
    bool lighting = false;
};

const BatchCase kCases[] = {
    {.name = "HalfTransparentQuadInFrontOfAnOpaqueBoxShowsBoth",
     .build =
         [](Scene& s) {
             // The glass comes first in the file, in front of the box.
             Model3DS& m = s.addModel();
             // The two overlap from 24 to 40. At (32, 32) half blue over red gives (128, 0, 128);
             // at (16, 16) half blue over the background gives 64 / 2 = 32 twice and 32 + 127.5,
             // about 160, in blue.
             addRect(Scene::addMesh(m), "glass", {8, 8, 40, 40, 0.5f});
             addRect(Scene::addMesh(m), "box", {24, 24, 56, 56, -0.5f});
             m.materials["glass"] = colour(0, 0, 1, 0.5f);
             m.materials["box"] = colour(1, 0, 0);
         },
     .probes = {{32, 32, {128, 0, 128}}, {16, 16, {32, 32, 160}}, {48, 48, kRed}}},
    {.name = "TransparentOfOneModelShowsOpaqueOfTheNextBehindIt",
     .build =
         [](Scene& s) {
             Model3DS& glass = s.addModel();
             addRect(Scene::addMesh(glass), "glass", {8, 8, 40, 40, 0.5f});
             glass.materials["glass"] = colour(0, 0, 1, 0.5f);
             // Were each model finished in turn, this box would come after the glass: it would
             // paint over it and give plain red, or, had the glass written depth, fail the depth
             // test and be missing.
             Model3DS& box = s.addModel();
             addRect(Scene::addMesh(box), "box", {24, 24, 56, 56, -0.5f});
             box.materials["box"] = colour(1, 0, 0);
         },
     .probes = {{32, 32, {128, 0, 128}}, {48, 48, kRed}}},
    {.name = "TransparentBehindAnOpaqueQuadIsHidden",
     .build =
         [](Scene& s) {
             Model3DS& m = s.addModel();
             // The transparent pass must still test against the opaque depths. Without the test
             // (32, 32) would be (128, 0, 128) instead of red.
             addRect(Scene::addMesh(m), "glass", {8, 8, 40, 40, -0.5f});
             addRect(Scene::addMesh(m), "box", {24, 24, 56, 56, 0.5f});
             m.materials["glass"] = colour(0, 0, 1, 0.5f);
             m.materials["box"] = colour(1, 0, 0);
         },
     .probes = {{32, 32, kRed}, {16, 16, {32, 32, 160}}}},
    {.name = "TwoTransparentQuadsBothShowWhicheverComesFirst",
     .build =
         [](Scene& s) {
             // The nearer first: written into the depth buffer, it would hide the other.
             Model3DS& m = s.addModel();
             // The expected value fixes the order as that of the meshes, not sorted by depth. Blue
             // over the background gives (32, 32, 160), then red over that gives (144, 16, 80);
             // farthest first would give (80, 16, 144).
             addRect(Scene::addMesh(m), "blue", {8, 8, 40, 40, 0.5f});
             addRect(Scene::addMesh(m), "red", {24, 24, 56, 56, -0.5f});
             m.materials["blue"] = colour(0, 0, 1, 0.5f);
             m.materials["red"] = colour(1, 0, 0, 0.5f);
         },
     .probes = {{32, 32, {144, 16, 80}}, {48, 48, {160, 32, 32}}}},
    {.name = "TwoSidedQuadIsLitFromBehind",
     .build =
         [](Scene& s) {
             Model3DS& m = s.addModel();
             MeshObject& mesh = Scene::addMesh(m);
             // Wound clockwise with its normal away from the light. Two-sided lighting turns the
             // normal round for a back face, so the quad gets the full red.
             addRect(mesh, "both", {4, 8, 28, 24, 0, {0, 0, -1}, true});
             addRect(mesh, "front", {36, 8, 60, 24, 0, {0, 0, -1}, true});
             Material both = colour(1, 0, 0);
             both.twoSided = true;
             Material front = both;
             // One-sided, the normal stays turned away and the quad is black. Black rather than
             // the background also shows that back faces are drawn, not culled.
             front.twoSided = false;
             m.materials["both"] = both;
             m.materials["front"] = front;
         },
     .probes = {{16, 16, kRed}, {48, 16, kBlack}},
     .lighting = true},
    {.name = "HiddenObjectIsNotDrawn",
     .build =
         [](Scene& s) {
             Model3DS& m = s.addModel();
             addRect(Scene::addMesh(m), "paint", {4, 8, 28, 24});
             // It shares the material of the visible mesh, so only the flag can account for the
             // difference.
             MeshObject& hidden = Scene::addMesh(m);
             addRect(hidden, "paint", {36, 8, 60, 24});
             hidden.hidden = true;
             m.materials["paint"] = colour(1, 0, 0);
         },
     .probes = {{16, 16, kRed}, {48, 16, kBackground}}},
    {.name = "CutOutMapShowsTheBackgroundThroughItsTransparentTexels",
     .build =
         [](Scene& s) {
             Model3DS& m = s.addModel();
             // The map spans the 48 pixels from 8 to 56, so its texels meet at x = 32. The white
             // diffuse colour leaves the green untinted.
             addRect(Scene::addMesh(m), "leaf", {8, 8, 56, 24});
             Material leaf = colour(1, 1, 1);
             leaf.textured = true;
             leaf.texture = cutOutMap();
             leaf.mapHasAlpha = true;
             m.materials["leaf"] = leaf;
         },
     .probes = {{16, 16, kGreen}, {48, 16, kBackground}}},
    {.name = "CoordinatesBeyondOneRepeatTheMap",
     .build =
         [](Scene& s) {
             // Here s = 1 + (x - 8) / 24, so the map repeats every 24 pixels: green on 8 to 20 and
             // 32 to 44, clear on 20 to 32 and 44 to 56. Clamped coordinates would show the clear
             // texel throughout.
             Model3DS& m = s.addModel();
             // s from 1 to 3: each half of the rectangle shows the map once.
             addRect(Scene::addMesh(m), "leaf", {8, 8, 56, 24, 0, {0, 0, 1}, false, {1, 0, 3, 1}});
             Material leaf = colour(1, 1, 1);
             leaf.textured = true;
             leaf.texture = cutOutMap();
             leaf.mapHasAlpha = true;
             m.materials["leaf"] = leaf;
         },
     .probes = {{12, 16, kGreen}, {24, 16, kBackground}, {36, 16, kGreen}, {50, 16, kBackground}}},
    {.name = "BatchWithoutVertexNumbersDrawsItsVerticesInOrder",
     .build =
         [](Scene& s) {
             Model3DS& m = s.addModel();
             MeshObject& mesh = Scene::addMesh(m);
             addRect(mesh, "paint", {8, 8, 24, 24});
             // The two triangles' corners one after the other.
             DrawBatch& b = mesh.batches[0];
             // Collected apart, because the loop still reads the old positions. Six numbers give
             // 18 floats; normals then need 18 and coordinates 18 / 3 * 2 = 12 to match the six
             // vertices.
             std::vector<float> positions;
             for (std::uint32_t i : b.indices) positions.insert(positions.end(), &b.positions[3 * i], &b.positions[3 * i] + 3);
             b.positions = positions;
             b.normals.assign(positions.size(), 0.0f);
             for (std::size_t i = 2; i < b.normals.size(); i += 3) b.normals[i] = 1.0f;
             b.texCoords.assign(positions.size() / 3 * 2, 0.0f);
             // With no numbers left the vertices are taken three at a time. The probes (20, 12)
             // and (12, 20) lie one in each triangle, so losing either shows.
             b.indices.clear();
             m.materials["paint"] = colour(1, 0, 0);
         },
     .probes = {{12, 20, kRed}, {20, 12, kRed}, {30, 16, kBackground}}},
    {.name = "MeshWithTwoPlacementsShowsTwice",
     .build =
         [](Scene& s) {
             Model3DS& m = s.addModel();
             MeshObject& mesh = Scene::addMesh(m);
             addRect(mesh, "paint", {0, 0, 16, 16});
             // The copies cover x from 4 to 20 and from 40 to 56. The probe at (8, 4) lies only in
             // the unplaced rectangle, so it catches a mesh drawn once more without a placement.
             mesh.placements = {moveAndScale(4, 8), moveAndScale(40, 8)};
             m.materials["paint"] = colour(1, 0, 0);
         },
     .probes = {{12, 16, kRed}, {48, 16, kRed}, {30, 16, kBackground}, {8, 4, kBackground}}},
    {.name = "ScalingPlacementKeepsTheLighting",
     .build =
         [](Scene& s) {
             // Unless the normals are brought back to unit length, the red would read about 85 in
             // the first copy and 128 in the second.
             Model3DS& m = s.addModel();
             MeshObject& mesh = Scene::addMesh(m);
             addRect(mesh, "paint", {0, 0, 8, 8});
             // Scaled 3 and 2 times, the normals would come out a third and half as long.
             mesh.placements = {moveAndScale(4, 8, 3, 3, 3), moveAndScale(40, 8, 2, 2, 2)};
             m.materials["paint"] = colour(1, 0, 0);
         },
     .probes = {{16, 16, kRed}, {48, 16, kRed}},
     .lighting = true},
    {.name = "MirroringPlacementKeepsItsFrontLit",
     .build =
         [](Scene& s) {
             Model3DS& m = s.addModel();
             MeshObject& mesh = Scene::addMesh(m);
             addRect(mesh, "both", {0, 0, 16, 16});
             // This maps x to 28 - x, so the rectangle covers 12 to 28 and its winding is
             // reversed. Unless the draw swaps the front face to match, two-sided lighting would
             // take it for a back face, turn its normal from the light and leave it black.
             mesh.placements = {moveAndScale(28, 8, -1, 1, 1)};
             Material both = colour(1, 0, 0);
             both.twoSided = true;
             m.materials["both"] = both;
         },
     .probes = {{20, 16, kRed}},
     .lighting = true},
};

// GoogleTest finds this overload by the argument's namespace and prints the name instead of the
// raw bytes of the case.
void PrintTo(const BatchCase& c, std::ostream* out) { *out << c.name; }

struct Way {
    const char* name;
    bool lists;
};

void PrintTo(const Way& w, std::ostream* out) { *out << w.name; }

class BatchTable : public testing::TestWithParam<std::tuple<BatchCase, Way>> {};

// Builds the scene, records lists if asked, then draws and probes it. The expected colours are the
// same for both ways, so arrays and lists are held to one result.
TEST_P(BatchTable, ShowsExpectedPixels) {
    const auto& [c, way] = GetParam();
    Scene scene;
    c.build(scene);
    if (c.lighting) glEnable(GL_LIGHTING);
    if (way.lists) {
        // The limit is far above the number of meshes in any case, so a single call records them
        // all and returns true.
        for (auto& model : scene.models) EXPECT_TRUE(render::recordBatchLists(*model, 1000));
    }
    // The second frame catches state that the first one failed to put back.
    for (int frame = 0; frame < 2; ++frame) {
        scene.frame();
        for (const Probe& p : c.probes) {
            const Rgb got = scene.pixel(p.x, p.y);
            // The tolerance of 3 leaves room for rounding: the blended values include halves such
            // as 143.5.
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(got[k], p.want[k], 3) << c.name << " at (" << p.x << ", " << p.y << "), channel " << k
                                                  << ", frame " << frame;
        }
    }
}

// Runs the 12 cases both ways, 24 tests in all. The joined names must stay unique and hold only
// letters and digits, as in HiddenObjectIsNotDrawnLists.
INSTANTIATE_TEST_SUITE_P(Cases, BatchTable,
                         testing::Combine(testing::ValuesIn(kCases),
                                          testing::Values(Way{"Arrays", false}, Way{"Lists", true})),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
                         });

bool enabled(GLenum capability) { return glIsEnabled(capability) == GL_TRUE; }

// Both passes give back what they change: blending, the depth mask, the
// alpha test, normalising, the winding, the arrays and the matrix.
TEST(BatchDraw, LeavesTheStateAsItWas) {
    Scene scene;
    Model3DS& m = scene.addModel();
    MeshObject& mesh = Scene::addMesh(m);
    addRect(mesh, "glass", {0, 0, 8, 8});
    addRect(mesh, "leaf", {8, 0, 16, 8});
    // Scaled and mirrored at once, so this one placement calls for the matrix, the normalising and
    // the reversed winding, while the two materials bring in blending and the alpha test.
    mesh.placements = {moveAndScale(4, 8, -2, 2, 2)};
    m.materials["glass"] = colour(0, 0, 1, 0.5f);
    Material leaf = colour(1, 1, 1);
    leaf.textured = true;
    leaf.texture = cutOutMap();
    leaf.mapHasAlpha = true;
    m.materials["leaf"] = leaf;
    scene.frame();
    EXPECT_FALSE(enabled(GL_BLEND));
    EXPECT_FALSE(enabled(GL_ALPHA_TEST));
    EXPECT_FALSE(enabled(GL_NORMALIZE));
    EXPECT_FALSE(enabled(GL_VERTEX_ARRAY));
    EXPECT_FALSE(enabled(GL_NORMAL_ARRAY));
    EXPECT_FALSE(enabled(GL_TEXTURE_COORD_ARRAY));
    // The starting value is the opposite of the expected one, so a query that wrote nothing would
    // fail the check.
    GLboolean depthMask = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    EXPECT_EQ(depthMask, GL_TRUE);
    GLint frontFace = 0;
    glGetIntegerv(GL_FRONT_FACE, &frontFace);
    EXPECT_EQ(frontFace, GL_CCW);
    GLfloat matrix[16] = {};
    glGetFloatv(GL_MODELVIEW_MATRIX, matrix);
    // Elements 0, 5, 10 and 15 are the diagonal: the identity that Scene loaded.
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(matrix[i], i % 5 == 0 ? 1.0f : 0.0f);
}

// The model's own draw takes the batches only with modernMeshes; the
// classic reading draws its face groups as before, the first frame recording.
TEST(BatchDraw, ModelDrawTakesTheBatchesOnlyForModernMeshes) {
    Scene scene;
    Model3DS& m = scene.addModel();
    addRect(Scene::addMesh(m), "paint", {8, 8, 24, 24});
    m.materials["paint"] = colour(1, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    m.draw(0, false);
    EXPECT_EQ(scene.pixel(16, 16), kRed) << "modern: drawn at once";
    m.options.modernMeshes = false;
    // Makes the next draw a first one again. The classic path only records on its first draw, so
    // it takes two calls to show that nothing appears.
    m.drawnOnce = false;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    m.draw(0, false);
    m.draw(0, false);
    EXPECT_EQ(scene.pixel(16, 16), kBackground) << "classic: no face groups, nothing drawn";
}

TEST(BatchDraw, RecordsAFewMeshesAStepAndReleasesTheirLists) {
    Scene scene;
    Model3DS& m = scene.addModel();
    for (int i = 0; i < 3; ++i) addRect(Scene::addMesh(m), "paint", {8.0f + 16 * i, 8, 16.0f + 16 * i, 16});
    m.materials["paint"] = colour(1, 0, 0);
    // At most two meshes a call: the first call records meshes 0 and 1 and returns false because
    // one is left, the second records the last and returns true.
    EXPECT_FALSE(render::recordBatchLists(m, 2));
    EXPECT_NE(m.meshes[1].batches[0].displayList, 0u);
    EXPECT_EQ(m.meshes[2].batches[0].displayList, 0u);
    EXPECT_TRUE(render::recordBatchLists(m, 2));
    // The name is copied so that it can still be asked about after the release.
    const GLuint list = m.meshes[2].batches[0].displayList;
    ASSERT_NE(list, 0u);
    EXPECT_TRUE(glIsList(list));
    // Three meshes of one rectangle each, two triangles apiece.
    EXPECT_EQ(render::drawnBatchTriangles(m), 6u);
    m.releaseGlNames();
    EXPECT_FALSE(glIsList(list));
}

TEST(BatchDraw, CompactingDropsSequentialVertexNumbersAndUnusedCoordinates) {
    const auto batchOf = [](std::size_t vertices, std::vector<std::uint32_t> indices) {
        DrawBatch b;
        b.positions.assign(3 * vertices, 0.0f);
        b.normals.assign(3 * vertices, 0.0f);
        b.indices = std::move(indices);
        b.texCoords.assign(2 * vertices, 0.5f);
        // The material follows from the vertex count: the first two batches are mapped, the ones
        // with 7 and 4 vertices plain.
        b.material = vertices == 6 ? "mapped" : "plain";
        return b;
    };
    std::map<std::string, Material> materials;
    materials["mapped"].textured = true;
    materials["plain"];
    // Only the first may lose its numbers. The second swaps its last two, the third runs in order
    // but leaves a seventh vertex unused, which drawing without numbers would take in, and the
    // fourth shares corners.
    std::vector<DrawBatch> batches = {batchOf(6, {0, 1, 2, 3, 4, 5}), batchOf(6, {0, 1, 2, 3, 5, 4}),
                                      batchOf(7, {0, 1, 2, 3, 4, 5}), batchOf(4, {0, 1, 2, 0, 2, 3})};
    render::compactBatches(batches, materials);
    EXPECT_TRUE(batches[0].indices.empty());
    for (std::size_t i = 1; i < batches.size(); ++i) EXPECT_EQ(batches[i].indices.size(), 6u) << i;
    // Coordinates stay only for the material with a map.
    for (std::size_t i = 0; i < batches.size(); ++i) EXPECT_EQ(batches[i].texCoords.empty(), i >= 2) << i;
}

TEST(BatchDraw, DrawnTrianglesCountPlacementsAndLeaveHiddenMeshesOut) {
    // No scene and so no GL context: the count comes from the model's data alone.
    Model3DS m;
    MeshObject& once = Scene::addMesh(m);
    addRect(once, "paint", {0, 0, 1, 1});
    MeshObject& twice = Scene::addMesh(m);
    addRect(twice, "paint", {0, 0, 1, 1});
    addRect(twice, "other", {0, 0, 1, 1});
    twice.placements = {moveAndScale(0, 0), moveAndScale(1, 1)};
    MeshObject& hidden = Scene::addMesh(m);
    addRect(hidden, "paint", {0, 0, 1, 1});
    hidden.hidden = true;
    // A mesh without placements counts once, 2 triangles. The second has 4 triangles in two
    // batches, times 2 placements, which makes 8, and the hidden one adds nothing: 10 in all.
    EXPECT_EQ(render::drawnBatchTriangles(m), 2u + 2u * 4u);
}

}  // namespace
