// Normals from smoothing groups and the batches built from them, on small
// shapes whose normals follow from their symmetry.
#include "render/smooth_normals.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "model/model_types.h"
#include "render/mesh_batches.h"

namespace {

using Vec = std::array<float, 3>;

// The unit cube's eight corners, shared by its twelve triangles, two per
// side, wound outwards; side s is triangles 2s and 2s + 1.
const std::vector<float> kCubeCorners = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1};
const std::vector<std::uint16_t> kCubeFaces = {
    0, 2, 1, 0, 3, 2,  // z = 0, down
    4, 5, 6, 4, 6, 7,  // z = 1, up
    0, 1, 5, 0, 5, 4,  // y = 0
    3, 7, 6, 3, 6, 2,  // y = 1
    0, 4, 7, 0, 7, 3,  // x = 0
    1, 2, 6, 1, 6, 5,  // x = 1
};
const Vec kCubeSideNormals[6] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};

Vec cornerNormal(const render::CornerNormals& normals, std::size_t face, std::size_t k) {
    const std::uint32_t entry = normals.corners.at(3 * face + k);
    if (entry == render::kNoNormal) return {NAN, NAN, NAN};
    const float* n = normals.table.data() + 3 * std::size_t{entry};
    return {n[0], n[1], n[2]};
}

void expectNear(const Vec& actual, const Vec& expected, const std::string& where) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-4) << where << " component " << i;
}

void expectCubeFlat(const render::CornerNormals& normals) {
    for (std::size_t f = 0; f < 12; ++f)
        for (std::size_t k = 0; k < 3; ++k)
            expectNear(cornerNormal(normals, f, k), kCubeSideNormals[f / 2], "face " + std::to_string(f));
}

std::vector<std::uint32_t> cubeMasks(std::uint32_t (*maskOfSide)(std::size_t)) {
    std::vector<std::uint32_t> masks;
    for (std::size_t f = 0; f < 12; ++f) masks.push_back(maskOfSide(f / 2));
    return masks;
}

TEST(SmoothingGroupNormals, CubeWithAGroupPerSideIsFlat) {
    const auto masks = cubeMasks([](std::size_t side) { return 1u << side; });
    expectCubeFlat(render::smoothingGroupNormals(kCubeCorners, kCubeFaces, masks, {}));
}

TEST(SmoothingGroupNormals, MeshWithoutGroupsOrInGroupZeroIsFlat) {
    expectCubeFlat(render::smoothingGroupNormals(kCubeCorners, kCubeFaces, {}, {}));
    const std::vector<std::uint32_t> zeros(12, 0);
    expectCubeFlat(render::smoothingGroupNormals(kCubeCorners, kCubeFaces, zeros, {}));
}

TEST(SmoothingGroupNormals, FlatTrianglesIgnoreTheirGroups) {
    const std::vector<std::uint32_t> one(12, 1);
    const std::vector<std::uint8_t> flat(12, 1);
    expectCubeFlat(render::smoothingGroupNormals(kCubeCorners, kCubeFaces, one, flat));
}

// All in one group, each cube corner meets three sides at a right angle
// each: the diagonal. Corner 1 lies in one triangle of the bottom and one of
// the y = 0 side but in two of the x = 1 side, so counting triangles or
// weighting by area would tilt it towards x; weighting by angle does not.
TEST(SmoothingGroupNormals, CubeInOneGroupGivesDiagonalsWeightedByAngle) {
    const std::vector<std::uint32_t> one(12, 1);
    const auto normals = render::smoothingGroupNormals(kCubeCorners, kCubeFaces, one, {});
    const float d = 1.0f / std::sqrt(3.0f);
    for (std::size_t f = 0; f < 12; ++f) {
        for (std::size_t k = 0; k < 3; ++k) {
            const float* p = kCubeCorners.data() + 3 * kCubeFaces[3 * f + k];
            expectNear(cornerNormal(normals, f, k), {p[0] > 0.5f ? d : -d, p[1] > 0.5f ? d : -d, p[2] > 0.5f ? d : -d},
                       "face " + std::to_string(f));
        }
    }
}

// The bottom in group 1, the x = 0 side in groups 1 and 2, the y = 0 side in
// group 2, the rest in none: at corner 0 the bottom smooths with x = 0, y = 0
// with x = 0, and x = 0 with both.
TEST(SmoothingGroupNormals, FacesShareWhenTheirMasksShareABit) {
    std::vector<std::uint32_t> masks(12, 0);
    masks[0] = masks[1] = 1;  // bottom
    masks[8] = masks[9] = 3;  // x = 0
    masks[4] = masks[5] = 2;  // y = 0
    const auto normals = render::smoothingGroupNormals(kCubeCorners, kCubeFaces, masks, {});
    const float h = 1.0f / std::sqrt(2.0f), d = 1.0f / std::sqrt(3.0f);
    expectNear(cornerNormal(normals, 0, 0), {-h, 0, -h}, "bottom");
    expectNear(cornerNormal(normals, 4, 0), {-h, -h, 0}, "y = 0");
    expectNear(cornerNormal(normals, 8, 0), {-d, -d, -d}, "x = 0");
}

// A cylinder of `segments` sides around the z axis, radius 1, height 1, its
// seam split as exporters split it for texture coordinates: vertex
// `segments` of each ring repeats vertex 0's position with u = 1. Sides in
// group 1, the two caps (fans on vertices of their own) in group 2.
struct Cylinder {
    std::vector<float> xyz, uv;
    std::vector<std::uint16_t> faces;
    std::vector<std::uint32_t> masks;
    std::size_t sides = 0;
};

Cylinder cylinder(int segments) {
    Cylinder c;
    const int ring = segments + 1;
    for (int z = 0; z < 2; ++z) {
        for (int s = 0; s <= segments; ++s) {
            const double angle = 2 * std::numbers::pi * (s % segments) / segments;
            c.xyz.insert(c.xyz.end(), {float(std::cos(angle)), float(std::sin(angle)), float(z)});
            c.uv.insert(c.uv.end(), {float(s) / float(segments), float(z)});
        }
    }
    for (int s = 0; s < segments; ++s) {
        const auto a = std::uint16_t(s), b = std::uint16_t(s + 1), c2 = std::uint16_t(s + ring),
                   d = std::uint16_t(s + 1 + ring);
        c.faces.insert(c.faces.end(), {a, b, d, a, d, c2});
    }
    c.sides = c.faces.size() / 3;
    for (int z = 0; z < 2; ++z) {  // caps on their own copies of the ring's positions
        const auto first = std::uint16_t(c.xyz.size() / 3);
        for (int s = 0; s < segments; ++s) {
            const double angle = 2 * std::numbers::pi * s / segments;
            c.xyz.insert(c.xyz.end(), {float(std::cos(angle)), float(std::sin(angle)), float(z)});
            c.uv.insert(c.uv.end(), {0, 0});
        }
        for (int s = 1; s + 1 < segments; ++s) {
            const auto b = std::uint16_t(first + s), n = std::uint16_t(first + s + 1);
            if (z == 0)
                c.faces.insert(c.faces.end(), {first, n, b});
            else
                c.faces.insert(c.faces.end(), {first, b, n});
        }
    }
    c.masks.assign(c.faces.size() / 3, 2);
    std::fill(c.masks.begin(), c.masks.begin() + std::ptrdiff_t(c.sides), 1);
    return c;
}

TEST(SmoothingGroupNormals, CylinderInOneGroupIsSmoothAlsoAcrossItsSeam) {
    // A few sides, and enough for the triangles to fill several of the
    // blocks computed together, the last one partly.
    for (const int segments : {12, 100}) {
        SCOPED_TRACE(segments);
        const Cylinder c = cylinder(segments);
        const auto normals = render::smoothingGroupNormals(c.xyz, c.faces, c.masks, {});
        for (std::size_t f = 0; f < c.faces.size() / 3; ++f) {
            for (std::size_t k = 0; k < 3; ++k) {
                const float* p = c.xyz.data() + 3 * c.faces[3 * f + k];
                const Vec expected = f < c.sides ? Vec{p[0], p[1], 0} : Vec{0, 0, p[2] > 0.5f ? 1.0f : -1.0f};
                expectNear(cornerNormal(normals, f, k), expected, "face " + std::to_string(f));
            }
        }
        // The seam's two vertex numbers take the same normal.
        expectNear(cornerNormal(normals, 0, 0), {1, 0, 0}, "seam, u = 0");
        expectNear(cornerNormal(normals, c.sides - 2, 1), {1, 0, 0}, "seam, u = 1");
    }
}

TEST(SmoothingGroupNormals, HostileInputGivesNoNumberThatIsNotOne) {
    // Four triangles in group 1 around vertex 0: a good one, one naming a
    // vertex past the list, one with no area, one with a coordinate that is
    // not a number. Only the good one has normals, its own, not spoilt.
    const std::vector<float> xyz = {0, 0, 0, 1, 0, 0, 0, 1, 0, 2, 0, 0, NAN, 0, 0};
    const std::vector<std::uint16_t> faces = {0, 1, 2, 0, 1, 9, 0, 1, 3, 0, 4, 2};
    const std::vector<std::uint32_t> masks = {1, 1, 1, 1, 1, 1, 1};  // longer than the faces
    const auto normals = render::smoothingGroupNormals(xyz, faces, masks, {});
    for (std::size_t k = 0; k < 3; ++k) expectNear(cornerNormal(normals, 0, k), {0, 0, 1}, "good");
    for (std::size_t f = 1; f < 4; ++f)
        for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(normals.corners[3 * f + k], render::kNoNormal) << f;
    // Masks shorter than the faces: the rest are flat.
    const std::vector<std::uint32_t> cubeOne(1, 1);
    const auto partly = render::smoothingGroupNormals(kCubeCorners, kCubeFaces, cubeOne, {});
    for (std::size_t f = 1; f < 12; ++f)
        for (std::size_t k = 0; k < 3; ++k)
            expectNear(cornerNormal(partly, f, k), kCubeSideNormals[f / 2], "face " + std::to_string(f));
    // Triangle 0 alone in its group at its positions: its own normal.
    for (std::size_t k = 0; k < 3; ++k) expectNear(cornerNormal(partly, 0, k), {0, 0, -1}, "masked alone");
}

TEST(SmoothingGroupNormals, BackToBackFacesFallBackToTheirOwnNormal) {
    const std::vector<float> xyz = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const std::vector<std::uint16_t> faces = {0, 1, 2, 0, 2, 1};
    const std::vector<std::uint32_t> masks = {1, 1};
    const auto normals = render::smoothingGroupNormals(xyz, faces, masks, {});
    for (std::size_t k = 0; k < 3; ++k) {
        expectNear(cornerNormal(normals, 0, k), {0, 0, 1}, "front");
        expectNear(cornerNormal(normals, 1, k), {0, 0, -1}, "back");
    }
}

// The cube as exporters write it for texture coordinates: each side on four
// vertices of its own, or each triangle on three, so that three or six
// vertex numbers meet at each of its corners. Vertices at one position are
// one position whatever their numbers, with any mix of masks among them;
// faces back to back fall back to their own normal on such vertices too.
TEST(SmoothingGroupNormals, VerticesSplitAtAPositionGiveTheNormalsOfSharedOnes) {
    struct Split {
        std::vector<float> corners;
        std::vector<std::uint16_t> faces;
    };
    auto split = [](std::size_t trianglesApart) {
        Split s;
        std::map<std::pair<std::size_t, std::uint16_t>, std::uint16_t> vertexOf;  // (part, cube vertex)
        for (std::size_t corner = 0; corner < kCubeFaces.size(); ++corner) {
            const std::uint16_t v = kCubeFaces[corner];
            const auto [at, added] = vertexOf.emplace(std::pair{corner / 3 / trianglesApart, v}, s.corners.size() / 3);
            const auto xyz = kCubeCorners.begin() + 3 * std::ptrdiff_t{v};
            if (added) s.corners.insert(s.corners.end(), xyz, xyz + 3);
            s.faces.push_back(at->second);
        }
        return s;
    };
    const Split splits[] = {split(2), split(1)};
    const struct {
        const char* name;
        std::vector<std::uint32_t> masks;
    } cases[] = {
        {"one group", std::vector<std::uint32_t>(12, 1)},
        {"a group per side", cubeMasks([](std::size_t side) { return 1u << side; })},
        {"masks sharing bits", {1, 1, 0, 0, 2, 2, 0, 0, 3, 3, 0, 0}},
        {"two masks a side", cubeMasks([](std::size_t side) { return side % 2 ? 1u : 6u; })},
        {"mixed in a side", {1, 2, 1, 2, 3, 4, 4, 3, 8, 1, 6, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto shared = render::smoothingGroupNormals(kCubeCorners, kCubeFaces, c.masks, {});
        for (const Split& s : splits) {
            const auto normals = render::smoothingGroupNormals(s.corners, s.faces, c.masks, {});
            for (std::size_t f = 0; f < 12; ++f)
                for (std::size_t k = 0; k < 3; ++k)
                    expectNear(cornerNormal(normals, f, k), cornerNormal(shared, f, k),
                               std::to_string(s.corners.size() / 3) + " vertices, face " + std::to_string(f));
        }
    }
    const std::vector<float> xyz = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0};
    const std::vector<std::uint16_t> faces = {0, 1, 2, 3, 5, 4};
    const std::vector<std::uint32_t> masks = {1, 1};
    const auto backToBack = render::smoothingGroupNormals(xyz, faces, masks, {});
    for (std::size_t k = 0; k < 3; ++k) {
        expectNear(cornerNormal(backToBack, 0, k), {0, 0, 1}, "front");
        expectNear(cornerNormal(backToBack, 1, k), {0, 0, -1}, "back");
    }
}

// Batches --------------------------------------------------------------

struct BatchMesh {
    Model3DS model;
    MeshObject mesh;
    BatchMesh() {
        model.options.modernMeshes = true;
        mesh.owner = &model;
    }
};

TEST(MeshBatches, SharedCornersAreWeldedPerNormal) {
    struct Case {
        const char* name;
        std::uint32_t mask;
        bool flatMaterial;
        std::size_t vertices;
    };
    // Smooth: the eight corners. Flat: the eight, each a triangle's last
    // corner, and four copies for the other four triangles.
    for (const Case& c :
         {Case{"smooth", 1, false, 8}, Case{"no group", 0, false, 12}, Case{"flat material", 1, true, 12}}) {
        BatchMesh m;
        m.mesh.vertices = kCubeCorners;
        m.mesh.faceIndices = kCubeFaces;
        m.mesh.smoothingGroups.assign(12, c.mask);
        m.mesh.faceGroups["box"] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
        m.model.materials["box"].flatShaded = c.flatMaterial;
        const auto batches = render::buildBatches(m.mesh, m.model.materials);
        ASSERT_EQ(batches.size(), 1u) << c.name;
        const DrawBatch& b = batches[0];
        const bool flat = c.mask == 0 || c.flatMaterial;
        EXPECT_EQ(b.material, "box");
        EXPECT_EQ(b.flat, flat) << c.name;
        EXPECT_EQ(b.positions.size(), 3 * c.vertices) << c.name;
        EXPECT_EQ(b.normals.size(), 3 * c.vertices) << c.name;
        EXPECT_TRUE(b.texCoords.empty());
        ASSERT_EQ(b.indices.size(), 36u) << c.name;
        for (std::size_t t = 0; t < 12; ++t) {
            // Smooth: the triangle's corners in their file order. Flat: the
            // same turned (winding kept), the face normal at the last.
            const std::size_t turn = flat ? 3 : 1;
            bool found = false;
            for (std::size_t r = 0; r < turn && !found; ++r) {
                found = true;
                for (std::size_t k = 0; k < 3; ++k) {
                    const std::uint32_t out = b.indices[3 * t + k];
                    ASSERT_LT(out, c.vertices);
                    const float* p = kCubeCorners.data() + 3 * kCubeFaces[3 * t + (r + k) % 3];
                    for (int a = 0; a < 3; ++a) found = found && b.positions[3 * out + a] == p[a];
                }
            }
            EXPECT_TRUE(found) << c.name << " triangle " << t;
            if (flat) {
                const std::uint32_t last = b.indices[3 * t + 2];
                expectNear({b.normals[3 * last], b.normals[3 * last + 1], b.normals[3 * last + 2]},
                           kCubeSideNormals[t / 2], c.name);
            }
        }
    }
}

TEST(MeshBatches, FollowTheClassicFaceGroups) {
    BatchMesh m;
    const Cylinder c = cylinder(8);
    m.mesh.vertices = c.xyz;
    m.mesh.texCoords = c.uv;
    m.mesh.texCoords.resize(c.uv.size() - 2);  // the last vertex without coordinates
    m.mesh.faceIndices = c.faces;
    m.mesh.faceIndices.insert(m.mesh.faceIndices.end(), {0, 1, 200});  // a vertex past the list
    m.mesh.smoothingGroups = c.masks;
    const auto bad = std::uint16_t(c.faces.size() / 3);
    std::vector<std::uint16_t> sides;
    for (std::uint16_t f = 0; f < c.sides; ++f) sides.push_back(f);
    sides.push_back(0);  // listed twice: drawn twice, as the classic drawing does
    sides.push_back(bad);
    sides.push_back(999);  // past the faces
    m.mesh.faceGroups["side"] = sides;
    m.mesh.faceGroups["top"] = {std::uint16_t(c.faces.size() / 3 - 1)};  // the last cap triangle
    m.mesh.faceGroups["nothing"] = {bad};
    // The bottom cap is in no group: not drawn.
    const auto batches = render::buildBatches(m.mesh, m.model.materials);
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_EQ(batches[0].material, "side");
    EXPECT_EQ(batches[1].material, "top");
    // Sides: both rings of nine vertex numbers, the seam's two apart for
    // their coordinates, each with one normal.
    EXPECT_EQ(batches[0].positions.size(), 3u * 18);
    EXPECT_EQ(batches[0].texCoords.size(), 2u * 18);
    EXPECT_EQ(batches[0].indices.size(), 3 * (c.sides + 1));
    EXPECT_EQ(std::vector<std::uint32_t>(batches[0].indices.end() - 3, batches[0].indices.end()),
              std::vector<std::uint32_t>(batches[0].indices.begin(), batches[0].indices.begin() + 3));
    EXPECT_EQ(batches[1].indices.size(), 3u);
    EXPECT_EQ(batches[1].texCoords.size(), 6u);
    // The seam's far vertex (number 8 on ring 0) keeps u = 1; the top's
    // last vertex is past the coordinates and gets (0, 0).
    bool seamSeen = false;
    for (std::size_t v = 0; v < 18; ++v) {
        if (batches[0].texCoords[2 * v] == 1.0f && batches[0].texCoords[2 * v + 1] == 0.0f) {
            seamSeen = true;
            expectNear({batches[0].normals[3 * v], batches[0].normals[3 * v + 1], batches[0].normals[3 * v + 2]},
                       {1, 0, 0}, "seam");
        }
    }
    EXPECT_TRUE(seamSeen);
    const auto& top = batches[1];
    const std::size_t last = c.xyz.size() / 3 - 1;
    bool lastSeen = false;
    for (std::size_t v = 0; v < 3; ++v) {
        if (top.positions[3 * v] == c.xyz[3 * last] && top.positions[3 * v + 1] == c.xyz[3 * last + 1] &&
            top.positions[3 * v + 2] == c.xyz[3 * last + 2]) {
            lastSeen = true;
            EXPECT_EQ(top.texCoords[2 * v], 0.0f);
            EXPECT_EQ(top.texCoords[2 * v + 1], 0.0f);
        }
    }
    EXPECT_TRUE(lastSeen);
}

TEST(MeshBatches, FinishMeshBuildsThemOnlyForTheModernReading) {
    struct Reading {
        const char* name;
        bool modern, keep;
    };
    for (const Reading r : {Reading{"classic", false, false}, Reading{"modern, arrays kept", true, true},
                            Reading{"modern", true, false}}) {
        SCOPED_TRACE(r.name);
        Model3DS model;
        model.options.modernMeshes = r.modern;
        model.options.keepReadArrays = r.keep;
        MeshObject mesh;
        mesh.owner = &model;
        mesh.vertices = kCubeCorners;
        mesh.faceIndices = kCubeFaces;
        mesh.texCoords.assign(16, 0.5f);
        mesh.smoothingGroups.assign(12, 1);
        mesh.faceGroups["box"] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
        mesh.finishMesh();
        EXPECT_EQ(mesh.batches.size(), r.modern ? 1u : 0u);
        if (r.modern && !r.keep) {
            // The batches hold what is drawn; the arrays as read are gone.
            EXPECT_TRUE(mesh.vertices.empty() && mesh.faceIndices.empty() && mesh.texCoords.empty() &&
                        mesh.smoothingGroups.empty() && mesh.faceGroups.empty() && mesh.normals.empty());
            EXPECT_EQ(mesh.batches[0].indices.size(), kCubeFaces.size());
            continue;
        }
        // The classic fields as the classic finishing leaves them.
        EXPECT_EQ(mesh.faceGroups.at("box"), kCubeFaces);
        MeshObject classic;
        classic.vertices = kCubeCorners;
        classic.faceIndices = kCubeFaces;
        classic.computeNormals();
        // The modern reading draws from its batches: no classic normals.
        EXPECT_EQ(mesh.normals, r.modern ? std::vector<float>{} : classic.normals);
    }
}

}  // namespace
