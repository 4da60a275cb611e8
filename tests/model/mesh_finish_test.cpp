// Normals and face-group expansion on small hand-computed meshes.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "model/model_types.h"

namespace {

// One mesh and the normals it should get. The expected list must be as long as vertices: the test
// checks the result's size against vertices but loops over expected, so a shorter row would leave
// normals unchecked.
struct NormalsCase {
    const char* name;
    std::vector<float> vertices;
    std::vector<std::uint16_t> faces;
    std::vector<float> expected;  // three per vertex, compared to 1e-3
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// NormalsCase; without it a failing case prints as raw bytes.
void PrintTo(const NormalsCase& c, std::ostream* os) { *os << c.name; }

// In AreaWeighted, vertex 0 sums to (4,0,1), of length sqrt(17) = 4.123, which gives (4/4.123, 0,
// 1/4.123) = (0.970, 0, 0.243).
const NormalsCase kNormalsCases[] = {
    {"CounterClockwiseFacesTheViewer", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}, {0, 0, 1, 0, 0, 1, 0, 0, 1}},
    {"ClockwiseFacesAway", {0, 0, 0, 0, 1, 0, 1, 0, 0}, {0, 1, 2}, {0, 0, -1, 0, 0, -1, 0, 0, -1}},
    // (0,0,1) from the unit triangle plus (4,0,0) from the larger one.
    {"AreaWeighted",
     {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 2, 0, 0, 0, 2},
     {0, 1, 2, 0, 3, 4},
     {0.970f, 0, 0.243f, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0}},
    {"UnusedVertexStaysZero", {0, 0, 0, 1, 0, 0, 0, 1, 0, 5, 5, 5}, {0, 1, 2}, {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0}},
    {"DegenerateTrianglesAddNothing",
     {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 0, 0},
     {0, 1, 2, 3, 3, 0},
     {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"OppositeWindingsCancel", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2, 2, 1, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"SharingIsByVertexNumberOnly",
     {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0},
     {0, 1, 2, 3, 4, 5},
     {0, 0, 1, 0, 0, 1, 0, 0, 1, -1, 0, 0, -1, 0, 0, -1, 0, 0}},
    {"TriangleWithAVertexPastTheListIsLeftOut",
     {0, 0, 0, 1, 0, 0, 0, 1, 0},
     {0, 1, 2, 0, 2, 3},
     {0, 0, 1, 0, 0, 1, 0, 0, 1}},
};

class Normals : public testing::TestWithParam<NormalsCase> {};

TEST_P(Normals, MatchHandComputedValues) {
    const NormalsCase& c = GetParam();
    MeshObject mesh;
    mesh.vertices = c.vertices;
    mesh.faceIndices = c.faces;
    mesh.normals = {9, 9, 9};  // whatever was there is replaced
    mesh.computeNormals();
    // Stops on a wrong size, since the loops below index normals unchecked.
    ASSERT_EQ(mesh.normals.size(), c.vertices.size());
    for (std::size_t i = 0; i < c.expected.size(); ++i) EXPECT_NEAR(mesh.normals[i], c.expected[i], 1e-3) << i;
    for (std::size_t v = 0; v + 3 <= mesh.normals.size(); v += 3) {
        const float length = std::hypot(mesh.normals[v], mesh.normals[v + 1], mesh.normals[v + 2]);
        // Vertices whose sum is zero (unused, degenerate or cancelled) have no direction and are
        // exempt; the others must be of unit length, to a tighter bound than the rounded table
        // values allow.
        if (length != 0.0f) {
            EXPECT_NEAR(length, 1.0f, 1e-6) << v / 3;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Normals, testing::ValuesIn(kNormalsCases),
                         [](const testing::TestParamInfo<NormalsCase>& info) { return std::string(info.param.name); });

TEST(FaceGroups, ExpandToCornersInListedOrder) {
    MeshObject mesh;
    mesh.vertices.assign(3 * 6, 0.0f);
    mesh.faceIndices = {0, 1, 2, 3, 4, 5, 5, 4, 3, 1, 2, 9};
    // Triangle 2 has corners 5, 4, 3 and triangle 0 has 0, 1, 2, so the result shows listed order,
    // not sorted order.
    mesh.faceGroups["a"] = {2, 0};
    mesh.faceGroups["b"] = {1, 1, 7, 3};  // 7 past the faces; 3 names vertex 9 past the vertices
    mesh.faceGroups["c"] = {};
    mesh.expandFaceGroups();
    EXPECT_EQ(mesh.faceGroups.at("a"), (std::vector<std::uint16_t>{5, 4, 3, 0, 1, 2}));
    // Triangle 1 is listed twice and gives its corners twice; entries 7 and 3 are dropped whole,
    // leaving no partial triangle.
    EXPECT_EQ(mesh.faceGroups.at("b"), (std::vector<std::uint16_t>{3, 4, 5, 3, 4, 5}));
    EXPECT_TRUE(mesh.faceGroups.at("c").empty());
    EXPECT_EQ(mesh.faceGroups.size(), 3u);
}

TEST(FinishMesh, ComputesNormalsThenExpandsGroups) {
    MeshObject mesh;
    mesh.vertices = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    mesh.faceIndices = {0, 1, 2};
    mesh.faceGroups["m"] = {0};
    mesh.finishMesh();
    // Exact comparison holds because this triangle's edge cross product is already (0,0,1), so
    // normalising rounds nothing.
    EXPECT_EQ(mesh.normals, (std::vector<float>{0, 0, 1, 0, 0, 1, 0, 0, 1}));
    EXPECT_EQ(mesh.faceGroups.at("m"), (std::vector<std::uint16_t>{0, 1, 2}));
}

}  // namespace
