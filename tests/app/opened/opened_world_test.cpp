// Opened models as solid matter in walk units, on their floor: walked with
// the classic walker at their own scale.
#include "app/opened/opened_world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "app/walk/walker.h"

namespace {

// A closed box in a model of its own: 12 triangles, a normal per vertex.
std::unique_ptr<Model3DS> boxModel(double x0, double x1, double y0, double y1, double z0, double z1) {
    auto owned = std::make_unique<Model3DS>();
    Model3DS& model = *owned;
    MeshObject mesh;
    for (const double x : {x0, x1})
        for (const double y : {y0, y1})
            for (const double z : {z0, z1}) {
                mesh.vertices.insert(mesh.vertices.end(), {float(x), float(y), float(z)});
                mesh.normals.insert(mesh.normals.end(), {0.0f, 1.0f, 0.0f});
            }
    // Vertex number: x * 4 + y * 2 + z.
    mesh.faceGroups["box"] = {0, 1, 3, 0, 3, 2, 4, 5, 7, 4, 7, 6, 0, 1, 5, 0, 5, 4,
                              2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 3, 7, 1, 7, 5};
    model.meshes.push_back(std::move(mesh));
    model.minX = float(x0), model.maxX = float(x1), model.minY = float(y0), model.maxY = float(y1);
    model.minZ = float(z0), model.maxZ = float(z1);
    return owned;
}

struct Walked {
    CameraState state;
    int steps = 0;
};

// Walks from (x, z) along yaw at `speed` a cycle until the walker refuses
// or `most` steps are taken.
Walked walk(const SolidWorld& world, const WalkArea& area, double x, double z, double yaw, double speed, int most) {
    Walked w;
    w.state.eyeX = x, w.state.eyeZ = z, w.state.yaw = yaw;
    standOnGround(w.state, world);
    for (; w.steps < most; ++w.steps) {
        w.state.forwardSpeed = speed;
        advanceWalker(w.state, area, world, SolidBody{});
        if (w.state.forwardSpeed == 0.0) break;
    }
    return w;
}

TEST(OpenedWorldTest, ABoxAtAnySizeStopsTheEyeOutsideAndTheFloorCarriesItAway) {
    for (const double size : {0.01, 10.0, 100000.0}) {
        SCOPED_TRACE(size);
        const double k = size / 10.0;
        // A box 10 wide (4 high) standing 5 units from the origin in x, as an export might.
        const auto owned = boxModel(0 * k, 10 * k, 2 * k, 6 * k, -5 * k, 5 * k);
        const Model3DS& box = *owned;
        const opened::Scale scale = opened::scaleFor(opened::boundsOf(box));
        EXPECT_NEAR(scale.unit, 0.5 * k, 1e-6 * k);  // from float bounds
        const opened::Bounds walkBounds = scale.toWalkUnits(opened::boundsOf(box));
        const opened::StartView view = opened::startViewFor(walkBounds, SolidBody{});
        const SolidWorld world({{opened::floorOfHalfSide(view.floorHalf), 0, 0, 0, 0},
                                {opened::solidInWalkUnits(box, scale, opened::UpAxis::Z), 0, 0, 0, 0}});
        WalkArea area;
        area.walkRadius = view.walkRadius;
        // In walk units the box is 20 wide, from x -10 to 10, its floor at 0
        // and its top at 8; the floor lies at its lowest point.
        EXPECT_NEAR(*world.groundBelow(0.0, 0.0, 100.0), 8.0, 1e-4);
        EXPECT_NEAR(*world.groundBelow(15.0, 0.0, 100.0), 0.0, 1e-9);
        // Straight at the box's side from x = 30, looking towards -x: stops
        // outside it, no nearer than the body's radius.
        const double towardsMinusX = -std::numbers::pi / 2;
        const Walked at = walk(world, area, 30.0, 0.0, towardsMinusX, 0.5, 200);
        EXPECT_LT(at.steps, 200);
        EXPECT_GE(at.state.eyeX, 10.0 + SolidBody{}.radius);
        EXPECT_LT(at.state.eyeX, 10.0 + SolidBody{}.radius + 0.5);
        EXPECT_EQ(at.state.feetHeight, 0.0);
        // Away from the box over the floor: the eye keeps its height up to
        // the walk circle, where the walk area stops it.
        const Walked away = walk(world, area, 30.0, 0.0, -towardsMinusX, 0.5, 10000);
        EXPECT_EQ(away.state.feetHeight, 0.0);
        EXPECT_GT(away.state.eyeX, view.walkRadius - 2.0);
        EXPECT_LT(away.state.eyeX, view.walkRadius);
    }
}

TEST(OpenedWorldTest, OnlyTrianglesWithAPositionAndANormalAreSolid) {
    const auto owned = boxModel(0, 1, 0, 1, 0, 1);
    Model3DS& box = *owned;
    box.meshes[0].normals.resize(3 * 4);  // the vertices with x = 1 have no normal
    box.meshes[0].faceGroups["stray"] = {0, 1, 99};
    const auto solid = opened::solidInWalkUnits(box, opened::Scale{}, opened::UpAxis::Z);
    EXPECT_EQ(solid->triangleCount(), 2u);  // the x = 0 side only
}

// Modern meshes are solid as they are drawn: a vertex needs no classic
// normal, a hidden mesh is not there, a placed one is there at each of its
// placements and not where it is stored.
TEST(OpenedWorldTest, ModernMeshesAreSolidWhereTheyAreShown) {
    const auto owned = boxModel(0, 1, 0, 1, 0, 1);
    Model3DS& model = *owned;
    model.options.modernMeshes = true;
    // A modern mesh holds its triangles in its batches alone: the box's
    // first six in an indexed batch, the last six in one listing each
    // triangle's corners in order.
    MeshObject& box = model.meshes[0];
    const std::vector<std::uint16_t>& corners = box.faceGroups["box"];
    DrawBatch indexed, inOrder;
    indexed.positions = box.vertices;
    indexed.normals = box.normals;
    indexed.indices.assign(corners.begin(), corners.begin() + 18);
    for (auto c = corners.begin() + 18; c != corners.end(); ++c) {
        inOrder.positions.insert(inOrder.positions.end(), box.vertices.begin() + 3 * *c, box.vertices.begin() + 3 * *c + 3);
        inOrder.normals.insert(inOrder.normals.end(), {0.0f, 1.0f, 0.0f});
    }
    box.batches = {indexed, inOrder};
    box.releaseReadArrays();
    MeshObject hidden = model.meshes[0];
    hidden.hidden = true;
    MeshObject placed = model.meshes[0];
    // Moved by 10 along x, then by 20 along x and raised by 3.
    placed.placements = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 0, 0, 1}, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 20, 3, 0, 1}};
    model.meshes.push_back(std::move(hidden));
    model.meshes.push_back(std::move(placed));
    const auto solid = opened::solidInWalkUnits(model, opened::Scale{}, opened::UpAxis::Z);
    EXPECT_EQ(solid->triangleCount(), 3u * 12);
    const SolidWorld world({{solid, 0, 0, 0, 0}});
    EXPECT_NEAR(*world.groundBelow(0.5, 0.5, 100.0), 1.0, 1e-6);
    EXPECT_NEAR(*world.groundBelow(10.5, 0.5, 100.0), 1.0, 1e-6);
    EXPECT_NEAR(*world.groundBelow(20.5, 0.5, 100.0), 4.0, 1e-6);
    EXPECT_FALSE(world.groundBelow(5.5, 0.5, 100.0).has_value());
}

}  // namespace
