// The up axis of models opened by path: the turn of the stored points, the
// box it gives, the framing and the solid world of a tall thin model written
// with +Y up. No GL.
#include "app/opened/up_axis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "app/opened/opened_world.h"
#include "app/walk/solid_world.h"

namespace {

using opened::Bounds;
using opened::Point;
using opened::UpAxis;

// How the loader stores a file point: (x, y, z) as (x, z, -y).
Point stored(const Point& file) { return {file.x, file.z, -file.y}; }

TEST(UpAxisTest, PlusYUpGivesTheFilesOwnPointsAndPlusZTheStoredOnes) {
    for (const Point file : {Point{1, 2, 3}, Point{-4.5, 0, 7}, Point{0, -8, -0.25}}) {
        const Point y = opened::turned(UpAxis::Y, stored(file));
        EXPECT_EQ(y.x, file.x);
        EXPECT_EQ(y.y, file.y);  // the file's +Y up
        EXPECT_EQ(y.z, file.z);
        const Point z = opened::turned(UpAxis::Z, stored(file));
        EXPECT_EQ(z.y, file.z);  // the file's +Z up, as stored
    }
}

TEST(UpAxisTest, ATurnedBoxHoldsExactlyItsTurnedCorners) {
    const Bounds box{-1, 2, 3, 4, -6, 5};
    for (const UpAxis up : {UpAxis::Z, UpAxis::Y}) {
        SCOPED_TRACE(opened::shownName(up));
        const Bounds turned = opened::turned(up, box);
        Bounds corners{1, 0, 1, 0, 1, 0};
        for (const double x : {box.minX, box.maxX})
            for (const double y : {box.minY, box.maxY})
                for (const double z : {box.minZ, box.maxZ}) {
                    const Point p = opened::turned(up, Point{x, y, z});
                    corners = corners.joined({p.x, p.x, p.y, p.y, p.z, p.z});
                }
        EXPECT_EQ(turned.minX, corners.minX);
        EXPECT_EQ(turned.maxX, corners.maxX);
        EXPECT_EQ(turned.minY, corners.minY);
        EXPECT_EQ(turned.maxY, corners.maxY);
        EXPECT_EQ(turned.minZ, corners.minZ);
        EXPECT_EQ(turned.maxZ, corners.maxZ);
    }
    EXPECT_FALSE(opened::turned(UpAxis::Y, Bounds{1, 0, 1, 0, 1, 0}).valid());
}

TEST(UpAxisTest, NamesAndTheOtherAxis) {
    EXPECT_EQ(opened::upAxisNamed("z"), UpAxis::Z);
    EXPECT_EQ(opened::upAxisNamed("y"), UpAxis::Y);
    for (const char* wrong : {"", "x", "Y", "+y", "yy", "up"}) EXPECT_FALSE(opened::upAxisNamed(wrong)) << wrong;
    for (const UpAxis up : {UpAxis::Z, UpAxis::Y}) {
        EXPECT_EQ(opened::upAxisNamed(opened::optionName(up)), up);
        EXPECT_NE(opened::otherAxis(up), up);
        EXPECT_EQ(opened::otherAxis(opened::otherAxis(up)), up);
    }
    EXPECT_STREQ(opened::shownName(UpAxis::Z), "+Z");
    EXPECT_STREQ(opened::shownName(UpAxis::Y), "+Y");
}

// A post 1 x 10 x 1 along the file's +Y, as an exporter with +Y up writes it.
std::unique_ptr<Model3DS> postAlongFileY() {
    auto model = std::make_unique<Model3DS>();
    MeshObject mesh;
    for (const double x : {0.0, 1.0})
        for (const double y : {0.0, 10.0})
            for (const double z : {0.0, 1.0}) {
                const Point p = stored({x, y, z});
                mesh.vertices.insert(mesh.vertices.end(), {float(p.x), float(p.y), float(p.z)});
                mesh.normals.insert(mesh.normals.end(), {0.0f, 1.0f, 0.0f});
            }
    // Vertex number: x * 4 + y * 2 + z; the closed box.
    mesh.faceGroups["post"] = {0, 1, 3, 0, 3, 2, 4, 5, 7, 4, 7, 6, 0, 1, 5, 0, 5, 4,
                               2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 3, 7, 1, 7, 5};
    model->meshes.push_back(std::move(mesh));
    model->minX = 0, model->maxX = 1, model->minY = 0, model->maxY = 1, model->minZ = -10, model->maxZ = 0;
    return model;
}

TEST(UpAxisTest, APostWrittenWithPlusYUpStandsTallWithUpYAndLiesWithUpZ) {
    const auto post = postAlongFileY();
    struct Row {
        UpAxis up;
        double height;  // in walk units: the largest extent is 20
        bool fromAbove;  // framed as a flat model
    };
    for (const Row row : {Row{UpAxis::Y, 20.0, false}, Row{UpAxis::Z, 2.0, true}}) {
        SCOPED_TRACE(opened::shownName(row.up));
        const Bounds bounds = opened::turned(row.up, opened::boundsOf(*post));
        const opened::Scale scale = opened::scaleFor(bounds);
        const Bounds walk = scale.toWalkUnits(bounds);
        EXPECT_DOUBLE_EQ(walk.minY, 0.0);  // on the floor
        EXPECT_DOUBLE_EQ(walk.maxY, row.height);
        // Standing, the eye starts on the floor; lying, the post is as flat
        // as a floor plan and seen from above.
        const opened::StartView view = opened::startViewFor(walk, SolidBody{});
        EXPECT_EQ(view.feetHeight > 0.0, row.fromAbove);
        // The solid world is the drawn one: its top is where the post ends.
        const SolidWorld world({{opened::solidInWalkUnits(*post, scale, row.up), 0, 0, 0, 0}});
        const double middleX = (walk.minX + walk.maxX) / 2, middleZ = (walk.minZ + walk.maxZ) / 2;
        const auto top = world.groundBelow(middleX, middleZ, 1e9);
        ASSERT_TRUE(top.has_value());
        EXPECT_NEAR(*top, row.height, 1e-4);
    }
}

}  // namespace
