// What the status line counts: the models the frame draws, the car among
// them, and their triangles, for the built-in layout and for a scene file's.
// The models are records made here, held by the library; nothing draws.
#include "app/layout/drawn_totals.h"

#include <gtest/gtest.h>

#include "app/library/model_library.h"

namespace {

// A model whose meshes hold face groups of these many triangles each.
Model3DS* modelOf(std::initializer_list<std::initializer_list<std::size_t>> meshes) {
    auto* model = new Model3DS;
    for (const auto& groups : meshes) {
        MeshObject& mesh = model->meshes.emplace_back();
        int name = 0;
        for (const std::size_t triangles : groups)
            mesh.faceGroups["material" + std::to_string(name++)] = std::vector<std::uint16_t>(3 * triangles, 0);
    }
    return model;
}

class Counted : public ::testing::Test {
protected:
    void SetUp() override { modelList.head.reset(); }
    void TearDown() override { modelList.head.reset(); }
};

TEST_F(Counted, TrianglesAreThoseOfEveryFaceGroupOfEveryMesh) {
    const std::unique_ptr<Model3DS> empty(modelOf({}));
    const std::unique_ptr<Model3DS> groupless(modelOf({{}}));
    const std::unique_ptr<Model3DS> several(modelOf({{2, 1}, {}, {3}}));
    EXPECT_EQ(trianglesOf(*empty), 0u);
    EXPECT_EQ(trianglesOf(*groupless), 0u);
    EXPECT_EQ(trianglesOf(*several), 6u);
}

// Modern meshes count what their batches show: a sequential batch its
// vertices, a hidden mesh nothing, a placed one once per placement.
TEST_F(Counted, ModernMeshesCountTheirShownBatches) {
    const std::unique_ptr<Model3DS> model(modelOf({{5}, {5}, {5}}));
    model->options.modernMeshes = true;
    DrawBatch indexed;
    indexed.positions.assign(3 * 4, 0.0f);
    indexed.normals.assign(3 * 4, 0.0f);
    indexed.indices = {0, 1, 2, 0, 2, 3};
    DrawBatch sequential;
    sequential.positions.assign(3 * 9, 0.0f);
    sequential.normals.assign(3 * 9, 0.0f);
    model->meshes[0].batches = {indexed, sequential};
    model->meshes[1].batches = {indexed};
    model->meshes[1].hidden = true;
    model->meshes[2].batches = {indexed};
    model->meshes[2].placements.resize(3);
    EXPECT_EQ(trianglesOf(*model), 2u + 3u + 3u * 2u);
}

TEST_F(Counted, TheBuiltInLayoutCountsEachPlacementOfAModelItHolds) {
    // The terrain once, the straight road piece 14 times, the car; the other
    // seven models of the layout are not in the library and count nothing.
    addModel(modelOf({{2}}), "LAND.3DS");  // found in any letter case
    addModel(modelOf({{1}}), "droga_prosta.3ds");
    addModel(modelOf({{1, 2}}), "sam.3ds");
    addModel(modelOf({{100}}), "not_placed.3ds");
    const DrawnTotals totals = drawnTotals(nullptr);
    EXPECT_EQ(totals.models, 1u + 14u + 1u);
    EXPECT_EQ(totals.triangles, 2u + 14u * 1u + 3u);

    modelList.head.reset();
    const DrawnTotals none = drawnTotals(nullptr);
    EXPECT_EQ(none.models, 0u);
    EXPECT_EQ(none.triangles, 0u);
}

TEST_F(Counted, AScenesFileCountsItsPlacementsAndItsCar) {
    const std::unique_ptr<Model3DS> hill(modelOf({{4}})), house(modelOf({{10}, {5}})), car(modelOf({{3}}));
    FileLayout file;
    file.placements = {{hill.get()}, {hill.get(), 10.0f}, {house.get()}};
    file.car = car.get();
    DrawnTotals totals = drawnTotals(&file);
    EXPECT_EQ(totals.models, 4u);
    EXPECT_EQ(totals.triangles, 4u + 4u + 15u + 3u);

    file.car = nullptr;  // the library does not hold the car's model
    totals = drawnTotals(&file);
    EXPECT_EQ(totals.models, 3u);
    EXPECT_EQ(totals.triangles, 23u);
}

}  // namespace
