// A modern load's meshes finished beside the walk: each comes out as
// finishing it on the walk's own thread makes it, in the order added.
#include "model/mesh_finisher.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// A wavy n by n grid of quads in two materials, its faces in groups that
// change across it, so that normals and batches differ from mesh to mesh.
MeshObject grid(Model3DS& owner, int seed, int n) {
    MeshObject mesh;
    mesh.owner = &owner;
    mesh.name = "grid" + std::to_string(seed);
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j) {
            const float height = static_cast<float>(((i * 7 + j * 3 + seed) % 5)) * 0.2f;
            mesh.vertices.insert(mesh.vertices.end(), {float(i), height, float(j)});
            mesh.texCoords.insert(mesh.texCoords.end(), {float(i) / n, float(j) / n});
        }
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const auto v = static_cast<std::uint16_t>(i * (n + 1) + j);
            const auto w = static_cast<std::uint16_t>(v + n + 1);
            for (const std::uint16_t corner : {v, w, static_cast<std::uint16_t>(v + 1), static_cast<std::uint16_t>(v + 1),
                                               w, static_cast<std::uint16_t>(w + 1)})
                mesh.faceIndices.push_back(corner);
        }
    const std::size_t faces = mesh.faceIndices.size() / 3;
    for (std::size_t f = 0; f < faces; ++f) {
        mesh.smoothingGroups.push_back((f + static_cast<std::size_t>(seed)) % 9 == 0 ? 0u : 1u << (f / 40 % 3));
        mesh.faceGroups[f % 3 == 0 ? "flat" : "smooth"].push_back(static_cast<std::uint16_t>(f));
    }
    return mesh;
}

void expectSameBatches(const MeshObject& got, const MeshObject& want) {
    ASSERT_EQ(got.batches.size(), want.batches.size()) << want.name;
    for (std::size_t b = 0; b < want.batches.size(); ++b) {
        SCOPED_TRACE(want.name + " batch " + std::to_string(b));
        const DrawBatch& x = got.batches[b];
        const DrawBatch& y = want.batches[b];
        EXPECT_EQ(x.material, y.material);
        EXPECT_EQ(x.flat, y.flat);
        EXPECT_EQ(x.positions, y.positions);
        EXPECT_EQ(x.normals, y.normals);
        EXPECT_EQ(x.texCoords, y.texCoords);
        EXPECT_EQ(x.indices, y.indices);
    }
}

TEST(MeshFinisher, FinishesEachMeshAsTheWalksThreadWouldInTheOrderAdded) {
    Model3DS model;
    model.options.modernMeshes = true;
    Material flat, smooth;
    flat.flatShaded = true;
    flat.textured = true;
    smooth.textured = false;
    const std::map<std::string, Material> materials{{"flat", flat}, {"smooth", smooth}};

    // Several loads in a row, the finisher taken over at the end of each,
    // and meshes of very different sizes, so that either thread gets ahead.
    MeshFinisher finisher;
    for (const int count : {1, 2, 17}) {
        SCOPED_TRACE(count);
        std::vector<MeshObject> expected;
        for (int m = 0; m < count; ++m) {
            expected.push_back(grid(model, m, m % 4 == 0 ? 60 : 3 + m));
            finisher.add(std::make_unique<MeshObject>(grid(model, m, m % 4 == 0 ? 60 : 3 + m)), materials);
        }
        for (MeshObject& mesh : expected) mesh.finishMesh(materials);
        std::vector<MeshObject> finished;
        finisher.takeInto(finished);
        ASSERT_EQ(finished.size(), expected.size());
        for (std::size_t m = 0; m < expected.size(); ++m) {
            EXPECT_EQ(finished[m].name, expected[m].name);
            EXPECT_TRUE(finished[m].vertices.empty());  // the arrays as read let go, as on one thread
            expectSameBatches(finished[m], expected[m]);
        }
    }
}

// The materials a mesh is finished with are those it was added with: the
// walk may read another block of the same name meanwhile.
TEST(MeshFinisher, KeepsTheMaterialsAsTheyWereWhenAdded) {
    Model3DS model;
    model.options.modernMeshes = true;
    Material flat;
    flat.flatShaded = true;
    const std::map<std::string, Material> before{{"flat", flat}, {"smooth", Material{}}};
    std::map<std::string, Material> materials = before;
    MeshFinisher finisher;
    finisher.add(std::make_unique<MeshObject>(grid(model, 1, 4)), materials);
    materials["flat"].flatShaded = false;
    finisher.add(std::make_unique<MeshObject>(grid(model, 1, 4)), materials);
    std::vector<MeshObject> finished;
    finisher.takeInto(finished);
    ASSERT_EQ(finished.size(), 2u);

    MeshObject flatWhenAdded = grid(model, 1, 4), smoothLater = grid(model, 1, 4);
    flatWhenAdded.finishMesh(before);
    smoothLater.finishMesh(materials);
    // The setting shows: only the later material gives "flat" a smooth batch.
    auto smoothBatchOfFlat = [](const MeshObject& mesh) {
        for (const DrawBatch& batch : mesh.batches)
            if (batch.material == "flat" && !batch.flat) return true;
        return false;
    };
    ASSERT_FALSE(smoothBatchOfFlat(flatWhenAdded));
    ASSERT_TRUE(smoothBatchOfFlat(smoothLater));
    expectSameBatches(finished[0], flatWhenAdded);
    expectSameBatches(finished[1], smoothLater);
}

}  // namespace
