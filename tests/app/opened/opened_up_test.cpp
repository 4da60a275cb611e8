// Models opened by path turned to the other up axis while the viewer runs:
// over a real file in a real GL context, the scene turned by the key is
// framed, scaled, lit and made solid as one opened with that axis up.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/opened/opened_scene.h"
#include "tests/model/model_fixture.h"
#include "tests/support/gl_context.h"
#include "tests/support/temp_dir.h"

namespace {

using opened::UpAxis;

// A post 2 x 10 x 1 along the file's +Y, off the origin, as an exporter
// with +Y up writes it.
Bytes postAlongFileY() {
    writers::ObjectData post{"post", {}, {}, {}, {}};
    for (const float x : {3.0f, 5.0f})
        for (const float y : {1.0f, 11.0f})
            for (const float z : {-2.0f, -1.0f}) post.xyz.insert(post.xyz.end(), {x, y, z});
    // Vertex number: x * 4 + y * 2 + z; the closed box.
    post.faces = {0, 1, 3, 0, 3, 2, 4, 5, 7, 4, 7, 6, 0, 1, 5, 0, 5, 4,
                  2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 3, 7, 1, 7, 5};
    post.groups = {{"paint", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}}};
    return modelFile([&](ByteWriter& w) {
        material(w, "paint");
        writers::objectChunk(w, post);
    });
}

struct Opened {
    CameraState eye;
    WalkArea area;
    OpenedScene scene{eye, area};
};

void expectSameView(Opened& turned, Opened& fresh) {
    EXPECT_EQ(turned.scene.upAxis(), fresh.scene.upAxis());
    EXPECT_DOUBLE_EQ(turned.scene.scale().unit, fresh.scene.scale().unit);
    EXPECT_DOUBLE_EQ(turned.scene.scale().originX, fresh.scene.scale().originX);
    EXPECT_DOUBLE_EQ(turned.scene.scale().originY, fresh.scene.scale().originY);
    EXPECT_DOUBLE_EQ(turned.scene.scale().originZ, fresh.scene.scale().originZ);
    EXPECT_DOUBLE_EQ(turned.eye.eyeX, fresh.eye.eyeX);
    EXPECT_DOUBLE_EQ(turned.eye.eyeZ, fresh.eye.eyeZ);
    EXPECT_DOUBLE_EQ(turned.eye.yaw, fresh.eye.yaw);
    EXPECT_DOUBLE_EQ(turned.eye.targetHeight, fresh.eye.targetHeight);
    EXPECT_DOUBLE_EQ(turned.eye.feetHeight, fresh.eye.feetHeight);
    EXPECT_DOUBLE_EQ(turned.area.walkRadius, fresh.area.walkRadius);
    EXPECT_DOUBLE_EQ(turned.scene.nearPlane(), fresh.scene.nearPlane());
    EXPECT_DOUBLE_EQ(turned.scene.farPlane(), fresh.scene.farPlane());
    EXPECT_EQ(turned.scene.lightPosition(), fresh.scene.lightPosition());
    // The solid world waits for the first step, as after an open, and is then
    // the turned models': the post's top where the fresh one has it.
    EXPECT_EQ(turned.scene.world(), nullptr);
    const SolidWorld* a = turned.scene.worldForWalk();
    const SolidWorld* b = fresh.scene.worldForWalk();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    for (const double x : {-3.0, 0.0, 3.0})
        for (const double z : {-8.0, -3.0, 0.0, 3.0, 8.0})
            EXPECT_EQ(a->groundBelow(x, z, 1e9), b->groundBelow(x, z, 1e9)) << x << ", " << z;
    EXPECT_GT(a->groundBelow(0.0, 0.0, 1e9).value_or(0.0), 1.0) << "the post stands on the floor";
}

class OpenedUpTest : public ::testing::Test {
protected:
    HeadlessGL gl;
    TempDir dir;
    ScopedCurrentDirectory here{dir.path()};

    void SetUp() override {
        std::ofstream("post.3ds", std::ios::binary).write(reinterpret_cast<const char*>(postAlongFileY().data()),
                                                           static_cast<std::streamsize>(postAlongFileY().size()));
    }
    void open(Opened& o, UpAxis up) {
        o.scene.useUpAxis(up);
        o.scene.open({"post.3ds"}, OpenedScene::Clock::now());
        // As the first frame does: the normals, which the solid world takes
        // its triangles with, come with the lists.
        for (const OpenedScene::Opened& file : o.scene.files()) {
            ASSERT_NE(file.model, nullptr);
            file.model->recordLists();
        }
    }
};

TEST_F(OpenedUpTest, TurnedIsFramedAsOpenedSoBothWays) {
    Opened turned, freshY, freshZ;
    open(turned, UpAxis::Z);
    open(freshY, UpAxis::Y);
    open(freshZ, UpAxis::Z);
    // The eye moved off its start first: the turn puts it back where a
    // fresh open would.
    turned.eye.eyeX += 7.0, turned.eye.yaw += 1.0, turned.eye.feetHeight = 4.0;
    turned.scene.turnUp();
    {
        SCOPED_TRACE("turned to +Y");
        expectSameView(turned, freshY);
    }
    turned.scene.turnUp();
    {
        SCOPED_TRACE("and back to +Z");
        expectSameView(turned, freshZ);
    }
}

TEST_F(OpenedUpTest, WithPlusYUpThePostIsTall) {
    Opened y, z;
    open(y, UpAxis::Y);
    open(z, UpAxis::Z);
    // Its largest extent is the walk units' 20: standing, that is its height.
    const SolidWorld* standing = y.scene.worldForWalk();
    const SolidWorld* lying = z.scene.worldForWalk();
    // The middle of the models' x-z box is the walk's origin.
    const auto topOf = [](const SolidWorld& world) { return world.groundBelow(0.0, 0.0, 1e9).value_or(-1.0); };
    EXPECT_NEAR(topOf(*standing), 20.0, 1e-3);
    EXPECT_NEAR(topOf(*lying), 2.0, 1e-3);
}

}  // namespace
