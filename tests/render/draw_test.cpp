// Model and mesh drawing in a real headless GL context. Each scene maps one
// model unit to one pixel (orthographic 64 x 64) and is checked by reading
// pixels and GL state back.
#include "model/model_types.h"
#include "tests/support/gl_context.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Rgb = std::array<int, 3>;

constexpr Rgb kBackground{64, 64, 64};
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kGreen{0, 255, 0};
constexpr Rgb kBlue{0, 0, 255};
constexpr Rgb kYellow{255, 255, 0};
constexpr Rgb kWhite{255, 255, 255};

// An axis-aligned rectangle in the z = 0 plane, two triangles, four corners
// sharing one normal and one texture coordinate pair.
struct Rect {
    float x0, y0, x1, y1;
    std::array<float, 3> normal{0.0f, 0.0f, 1.0f};
    std::array<float, 2> uv{0.75f, 0.75f};
    bool back = false;  // wound clockwise, so it faces away from the viewer
};

void addRect(MeshObject& mesh, const std::string& material, const Rect& r) {
    const auto first = static_cast<std::uint16_t>(mesh.vertices.size() / 3);
    const float corners[4][2] = {{r.x0, r.y0}, {r.x1, r.y0}, {r.x1, r.y1}, {r.x0, r.y1}};
    for (const auto& c : corners) {
        mesh.vertices.insert(mesh.vertices.end(), {c[0], c[1], 0.0f});
        mesh.normals.insert(mesh.normals.end(), r.normal.begin(), r.normal.end());
        mesh.texCoords.insert(mesh.texCoords.end(), r.uv.begin(), r.uv.end());
    }
    std::vector<std::uint16_t> order = {0, 1, 2, 0, 2, 3};
    if (r.back) order = {0, 2, 1, 0, 3, 2};
    auto& group = mesh.faceGroups[material];
    for (std::uint16_t k : order) group.push_back(static_cast<std::uint16_t>(first + k));
}

Material colour(float r, float g, float b) {
    Material m;
    m.diffuse = {r, g, b};
    return m;
}

Material texturedWith(GLuint texture, Colour diffuse = {1.0f, 1.0f, 1.0f}) {
    Material m;
    m.diffuse = diffuse;
    m.textured = true;
    m.texture = texture;
    return m;
}

GLuint makeTexture(int width, int height, const std::vector<Rgb>& texels) {
    std::vector<std::uint8_t> bytes;
    for (const Rgb& t : texels)
        bytes.insert(bytes.end(), {std::uint8_t(t[0]), std::uint8_t(t[1]), std::uint8_t(t[2])});
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, width, height, 0, GL_RGB, GL_UNSIGNED_BYTE, bytes.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return name;
}

// Textures shared by the scenes. `quad` is 2 x 2: (s, t) below 0.5 picks the
// first texel of that axis, so each quarter of [0,1]^2 has its own colour.
struct Textures {
    GLuint quad = 0;   // red (lo s, lo t), green (hi s, lo t), blue (lo s, hi t), yellow (hi s, hi t)
    GLuint plain = 0;  // white
};

// One scene: a model, the GL context with its standard state, the textures.
class Scene {
public:
    Scene() {
        glViewport(0, 0, gl_.width(), gl_.height());
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0.0, 64.0, 0.0, 64.0, -1.0, 1.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(0.25f, 0.25f, 0.25f, 1.0f);
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_TEXTURE_2D);
        glEnable(GL_LIGHT0);  // white, directional along -z, the viewer at infinity
        // Generated coordinates, when switched on, are the constant (0.25, 0.25).
        const GLfloat quarter[4] = {0.0f, 0.0f, 0.0f, 0.25f};
        for (GLenum coord : {GL_S, GL_T}) {
            glTexGeni(coord, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
            glTexGenfv(coord, GL_OBJECT_PLANE, quarter);
        }
        textures.quad = makeTexture(2, 2, {kRed, kGreen, kBlue, kYellow});
        textures.plain = makeTexture(1, 1, {kWhite});
        model = std::make_unique<Model3DS>();
    }

    MeshObject& addMesh() {
        model->meshes.emplace_back();
        model->meshes.back().owner = model.get();
        return model->meshes.back();
    }

    // One frame: clear, then draw the model.
    void frame(std::uint32_t overrideTexture = 0, bool centred = false) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // The current coordinates when none are sent: the (hi s, hi t) quarter.
        glTexCoord2f(0.75f, 0.75f);
        model->draw(overrideTexture, centred);
    }

    Rgb pixel(int x, int y) const {
        const auto p = gl_.pixel(x, y);
        return {p[0], p[1], p[2]};
    }

    std::vector<std::uint8_t> image() const {
        std::vector<std::uint8_t> rgba(std::size_t(gl_.width()) * gl_.height() * 4);
        glFinish();
        glReadPixels(0, 0, gl_.width(), gl_.height(), GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        return rgba;
    }

    Textures textures;
    std::unique_ptr<Model3DS> model;

private:
    HeadlessGL gl_{64, 64};
};

void expectColour(const Scene& scene, int x, int y, Rgb want, const char* what) {
    const Rgb got = scene.pixel(x, y);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(got[c], want[c], 2) << what << " at (" << x << ", " << y << "), channel " << c;
}

struct Probe {
    int x, y;
    Rgb want;
};

enum class Pass {
    ModelFrames,   // `frames` frames of Model3DS::draw
    MeshDirect,    // each mesh recorded then replayed, without the model's set-up
};

struct DrawCase {
    const char* name;
    void (*build)(Scene&);
    std::vector<Probe> probes;
    bool lighting = false;
    int frames = 2;
    Pass pass = Pass::ModelFrames;
    bool overrideQuad = false;
    bool centred = false;
};

// cos 25 degrees: a normal tilted by that much from the light and the viewer.
const float kCos25 = std::cos(25.0f * 3.14159265f / 180.0f);
const float kSin25 = std::sin(25.0f * 3.14159265f / 180.0f);

const DrawCase kDrawCases[] = {
    {.name = "FirstDrawRecordsAndShowsNothing",
     .build = [](Scene& s) { addRect(s.addMesh(), "paint", {8, 8, 24, 24}); s.model->materials["paint"] = colour(1, 0, 0); },
     .probes = {{16, 16, kBackground}},
     .frames = 1},
    {.name = "SecondDrawShowsTheModel",
     .build = [](Scene& s) { addRect(s.addMesh(), "paint", {8, 8, 24, 24}); s.model->materials["paint"] = colour(1, 0, 0); },
     .probes = {{16, 16, kRed}, {40, 40, kBackground}}},
    {.name = "MeshesSharingAMaterialEachShowTheirOwnTriangles",
     .build =
         [](Scene& s) {
             s.model->materials["paint"] = colour(1, 0, 0);
             s.model->materials["paint"].displayList = glGenLists(1);  // as a loaded material has
             addRect(s.addMesh(), "paint", {4, 8, 20, 24});
             addRect(s.addMesh(), "paint", {40, 8, 56, 24});
         },
     .probes = {{12, 16, kRed}, {48, 16, kRed}, {30, 16, kBackground}}},
    {.name = "GroupsDrawInByteOrderOfMaterialName",
     .build =
         [](Scene& s) {
             MeshObject& m = s.addMesh();
             // Lower half: "Metal" < "glass" since 'M' < 'g'.
             addRect(m, "glass", {4, 4, 36, 28});
             addRect(m, "Metal", {28, 4, 60, 28});
             // Upper half: bytes compare unsigned, so 0xE9 sorts after 'z'.
             addRect(m, "\xE9tain", {4, 36, 36, 60});
             addRect(m, "zinc", {28, 36, 60, 60});
             s.model->materials["glass"] = colour(0, 0, 1);
             s.model->materials["Metal"] = colour(1, 0, 0);
             s.model->materials["\xE9tain"] = colour(1, 1, 1);
             s.model->materials["zinc"] = colour(0, 1, 0);
         },
     .probes = {{8, 16, kBlue}, {56, 16, kRed}, {32, 16, kBlue}, {8, 48, kWhite}, {56, 48, kGreen}, {32, 48, kWhite}}},
    {.name = "UndefinedMaterialIsNeutralGreyUnlit",
     .build = [](Scene& s) { addRect(s.addMesh(), "nowhere", {8, 8, 24, 24}); },
     .probes = {{16, 16, {204, 204, 204}}}},
    {.name = "UndefinedMaterialIsNeutralGreyLit",
     .build = [](Scene& s) { addRect(s.addMesh(), "nowhere", {8, 8, 24, 24}); },
     .probes = {{16, 16, {214, 214, 214}}},  // 0.2 x 0.2 ambient + 0.8 diffuse
     .lighting = true},
    {.name = "UnlitColourIsTheDiffuseColour",
     .build = [](Scene& s) { addRect(s.addMesh(), "paint", {8, 8, 24, 24}); s.model->materials["paint"] = colour(0.2f, 0.4f, 0.6f); },
     .probes = {{16, 16, {51, 102, 153}}}},
    {.name = "UnlitTexturedMaterialIsTintedByItsDiffuseColour",
     .build =
         [](Scene& s) {
             addRect(s.addMesh(), "skin", {8, 8, 24, 24});  // yellow quarter
             s.model->materials["skin"] = texturedWith(s.textures.quad, {0.2f, 0.4f, 0.6f});
         },
     .probes = {{16, 16, {51, 102, 0}}}},
    {.name = "LitTexturedMaterialHasWhiteDiffuse",
     .build =
         [](Scene& s) {
             addRect(s.addMesh(), "skin", {8, 8, 24, 24});
             s.model->materials["skin"] = texturedWith(s.textures.quad, {0.2f, 0.4f, 0.6f});
             s.model->materials["skin"].ambient = {0, 0, 0};
         },
     .probes = {{16, 16, kYellow}},
     .lighting = true},
    {.name = "LitColourSumsAmbientDiffuseAndScaledSpecular",
     .build =
         [](Scene& s) {
             MeshObject& m = s.addMesh();
             addRect(m, "paint", {4, 8, 28, 24});
             addRect(m, "paint", {36, 8, 60, 24, {0.0f, kSin25, kCos25}});
             Material p = colour(0.5f, 0.5f, 0.5f);
             p.ambient = {0.5f, 0, 0};
             p.specular = {1.0f, 0.5f, 0.0f};
             p.shininessStrength = 0.2f;
             p.shininess = 0.5f;  // exponent 64: the tilted rectangle shows no highlight
             s.model->materials["paint"] = p;
         },
     .probes = {{16, 16, {204, 153, 128}},  // 0.2 x ambient + diffuse + (0.2, 0.1, 0)
                {48, 16, {141, 116, 116}}},  // 0.2 x ambient + diffuse x cos 25
     .lighting = true},
    {.name = "TwoSidedMaterialLightsItsBackFaces",
     .build =
         [](Scene& s) {
             MeshObject& m = s.addMesh();
             addRect(m, "both", {4, 8, 28, 24, {0, 0, -1}, {0.75f, 0.75f}, true});
             addRect(m, "front", {36, 8, 60, 24, {0, 0, -1}, {0.75f, 0.75f}, true});
             Material both = colour(1, 0, 0);
             both.ambient = {0, 0, 0};
             both.twoSided = true;
             Material front = both;
             front.twoSided = false;
             s.model->materials["both"] = both;
             s.model->materials["front"] = front;
         },
     .probes = {{16, 16, kRed}, {48, 16, {0, 0, 0}}},
     .lighting = true},
    {.name = "OwnTextureWithTheMeshCoordinates",
     .build =
         [](Scene& s) {
             addRect(s.addMesh(), "skin", {8, 8, 24, 24, {0, 0, 1}, {0.25f, 0.75f}});
             s.model->materials["skin"] = texturedWith(s.textures.quad);
         },
     .probes = {{16, 16, kBlue}}},
    {.name = "OverrideTextureWithoutCoordinatesForUntexturedMaterial",
     .build =
         [](Scene& s) {
             addRect(s.addMesh(), "paint", {8, 8, 24, 24, {0, 0, 1}, {0.25f, 0.25f}});
             s.model->materials["paint"] = colour(0.4f, 0.6f, 0.8f);
         },
     // The current coordinates pick yellow; sent ones would pick red.
     .probes = {{16, 16, {102, 153, 0}}},
     .pass = Pass::MeshDirect,
     .overrideQuad = true},
    {.name = "OverrideTextureReplacesOwnTexture",
     .build =
         [](Scene& s) {
             addRect(s.addMesh(), "skin", {8, 8, 24, 24});
             s.model->materials["skin"] = texturedWith(s.textures.plain);
         },
     .probes = {{16, 16, kRed}},  // generated (0.25, 0.25) in the override
     .overrideQuad = true},
    {.name = "MissingCoordinatesAreZeroNotInherited",
     .build =
         [](Scene& s) {
             MeshObject& m = s.addMesh();
             addRect(m, "skin", {8, 8, 24, 24});
             m.texCoords.clear();
             s.model->materials["skin"] = texturedWith(s.textures.quad);
         },
     .probes = {{16, 16, kRed}}},
    {.name = "CentredModelMovesByMinusItsCentre",
     .build =
         [](Scene& s) {
             addRect(s.addMesh(), "paint", {40, 24, 56, 40});
             s.model->materials["paint"] = colour(1, 0, 0);
             s.model->centre = {24.0f, 8.0f, 0.0f};
         },
     .probes = {{24, 24, kRed}, {48, 32, kBackground}},
     .centred = true},
    {.name = "MeshWithoutFaceGroupsDrawsNothing",
     .build =
         [](Scene& s) {
             MeshObject& m = s.addMesh();
             addRect(m, "paint", {8, 8, 24, 24});
             m.faceGroups.clear();
             s.model->materials["paint"] = colour(1, 0, 0);
         },
     .probes = {{16, 16, kBackground}}},
};

void PrintTo(const DrawCase& c, std::ostream* out) { *out << c.name; }

class DrawTable : public testing::TestWithParam<DrawCase> {};

TEST_P(DrawTable, ShowsExpectedPixels) {
    const DrawCase& c = GetParam();
    Scene scene;
    c.build(scene);
    if (c.lighting) glEnable(GL_LIGHTING);
    const std::uint32_t overrideTexture = c.overrideQuad ? scene.textures.quad : 0;
    if (c.pass == Pass::ModelFrames) {
        for (int f = 0; f < c.frames; ++f) scene.frame(overrideTexture, c.centred);
        EXPECT_TRUE(scene.model->drawnOnce);
    } else {
        for (MeshObject& mesh : scene.model->meshes) mesh.draw(overrideTexture, true);
        glClear(GL_COLOR_BUFFER_BIT);
        glTexCoord2f(0.75f, 0.75f);
        for (MeshObject& mesh : scene.model->meshes) mesh.draw(overrideTexture, false);
        if (overrideTexture != 0) {
            GLint bound = 0;
            glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
            EXPECT_EQ(GLuint(bound), overrideTexture);
        }
    }
    for (const Probe& p : c.probes) expectColour(scene, p.x, p.y, p.want, c.name);
}

INSTANTIATE_TEST_SUITE_P(Cases, DrawTable, testing::ValuesIn(kDrawCases),
                         [](const testing::TestParamInfo<DrawCase>& info) { return std::string(info.param.name); });

bool enabled(GLenum capability) { return glIsEnabled(capability) == GL_TRUE; }

// Texture generation: off during the draw without an override, on with one,
// and afterwards as the caller left it, S and T each on its own. The model's
// own coordinates pick yellow; generated S alone blue, T alone green, both red.
struct GenerationCase {
    bool sBefore, tBefore, withOverride;
    Rgb want;
};

void PrintTo(const GenerationCase& c, std::ostream* out) {
    *out << "S " << c.sBefore << ", T " << c.tBefore << ", override " << c.withOverride;
}

class GenerationTable : public testing::TestWithParam<GenerationCase> {};

TEST_P(GenerationTable, SwitchesForTheCallAndRestoresEachAxis) {
    const GenerationCase& c = GetParam();
    Scene scene;
    addRect(scene.addMesh(), "skin", {8, 8, 24, 24});
    scene.model->materials["skin"] = texturedWith(scene.textures.quad);
    const std::uint32_t overrideTexture = c.withOverride ? scene.textures.quad : 0;
    for (int f = 0; f < 2; ++f) {
        c.sBefore ? glEnable(GL_TEXTURE_GEN_S) : glDisable(GL_TEXTURE_GEN_S);
        c.tBefore ? glEnable(GL_TEXTURE_GEN_T) : glDisable(GL_TEXTURE_GEN_T);
        scene.frame(overrideTexture);
        EXPECT_EQ(enabled(GL_TEXTURE_GEN_S), c.sBefore) << "frame " << f;
        EXPECT_EQ(enabled(GL_TEXTURE_GEN_T), c.tBefore) << "frame " << f;
    }
    expectColour(scene, 16, 16, c.want, "texture generation");
}

INSTANTIATE_TEST_SUITE_P(Cases, GenerationTable,
                         testing::Values(GenerationCase{true, false, false, kYellow},
                                         GenerationCase{false, true, false, kYellow},
                                         GenerationCase{true, true, false, kYellow},
                                         GenerationCase{false, false, true, kRed},
                                         GenerationCase{true, false, true, kRed},
                                         GenerationCase{false, true, true, kRed}));

// The lighting state a group changes is back as it was after every draw.
TEST(MeshDraw, LeavesTwoSidedLightingAndMaterialAsTheyWere) {
    for (bool twoSided : {true, false}) {
        for (GLint before : {0, 1}) {
            Scene scene;
            glEnable(GL_LIGHTING);
            addRect(scene.addMesh(), "paint", {8, 8, 24, 24});
            Material m = colour(1, 0, 0);
            m.ambient = {0, 0, 0};
            m.twoSided = twoSided;
            scene.model->materials["paint"] = m;
            glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, before);
            const GLfloat diffuseBefore[4] = {0.1f, 0.2f, 0.3f, 1.0f};
            glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuseBefore);
            for (int f = 0; f < 2; ++f) {
                scene.frame();
                GLint after = -1;
                glGetIntegerv(GL_LIGHT_MODEL_TWO_SIDE, &after);
                EXPECT_EQ(after, before) << "two-sided " << twoSided << ", frame " << f;
                for (GLenum face : {GL_FRONT, GL_BACK}) {
                    GLfloat diffuse[4] = {};
                    glGetMaterialfv(face, GL_DIFFUSE, diffuse);
                    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(diffuse[i], diffuseBefore[i]);
                }
            }
            expectColour(scene, 16, 16, kRed, "lit red group");
        }
    }
}

TEST(ModelDraw, LeavesTheModelViewMatrixAsItWas) {
    for (bool centred : {false, true}) {
        Scene scene;
        addRect(scene.addMesh(), "paint", {8, 8, 24, 24});
        scene.model->centre = {3.0f, -2.0f, 0.5f};
        glTranslatef(5.0f, 6.0f, 0.0f);
        glRotatef(30.0f, 0.0f, 0.0f, 1.0f);
        GLfloat before[16] = {};
        glGetFloatv(GL_MODELVIEW_MATRIX, before);
        GLint depthBefore = 0;
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthBefore);
        for (int f = 0; f < 2; ++f) {
            scene.frame(0, centred);
            GLfloat after[16] = {};
            glGetFloatv(GL_MODELVIEW_MATRIX, after);
            for (int i = 0; i < 16; ++i) EXPECT_EQ(after[i], before[i]) << "centred " << centred << ", element " << i;
            GLint depth = 0;
            glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
            EXPECT_EQ(depth, depthBefore);
        }
    }
}

TEST(ModelDraw, ModelWithoutMeshesStillSetsUpAndBecomesDrawn) {
    Scene scene;
    glShadeModel(GL_FLAT);
    glEnable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    scene.model->draw(scene.textures.quad, true);
    EXPECT_TRUE(scene.model->drawnOnce);
    GLint shade = 0;
    glGetIntegerv(GL_SHADE_MODEL, &shade);
    EXPECT_EQ(shade, GL_SMOOTH);
    EXPECT_TRUE(enabled(GL_TEXTURE_GEN_S));
    EXPECT_FALSE(enabled(GL_TEXTURE_GEN_T));
}

// Vertex numbers at or past the vertex count, normals shorter than the
// vertices and texture coordinates shorter still: the triangles that can be
// drawn come out exactly as in a mesh holding only them, and nothing is read
// outside the arrays (the vectors are exactly their size, for ASan).
TEST(MeshDraw, OutOfRangeVertexNumbersSkipTheirTriangles) {
    const std::vector<float> vertices = {8, 8, 0, 40, 8, 0, 24, 40, 0, 56, 56, 0, 4, 56, 0};
    const std::vector<float> normals = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};  // none for vertex 4
    const std::vector<float> texCoords = {0.75f, 0.75f, 0.75f, 0.75f};         // vertices 0 and 1 only
    auto render = [&](const std::vector<std::uint16_t>& list) {
        Scene scene;
        MeshObject& mesh = scene.addMesh();
        mesh.vertices = vertices;
        mesh.normals = normals;
        mesh.texCoords = texCoords;
        mesh.faceGroups["skin"] = list;
        scene.model->materials["skin"] = texturedWith(scene.textures.quad);
        scene.frame();
        scene.frame();
        return scene.image();
    };
    const std::vector<std::uint16_t> good = {0, 1, 2, 1, 3, 2};
    // Past the vertices (5, 65535), without a normal (4), and a trailing pair
    // that makes no triangle.
    const std::vector<std::uint16_t> withBad = {0, 1, 2, 0, 2, 5, 1, 3, 2, 65535, 1, 2, 0, 4, 3, 2, 1};
    const auto expected = render(good);
    const auto got = render(withBad);
    EXPECT_EQ(got, expected);
    // The good triangles are there; the skipped one over (8, 52) is not.
    auto at = [&](int x, int y) {
        const std::size_t i = (std::size_t(y) * 64 + x) * 4;
        return Rgb{got[i], got[i + 1], got[i + 2]};
    };
    EXPECT_NE(at(24, 12), kBackground);
    EXPECT_EQ(at(8, 52), kBackground);
}

}  // namespace
