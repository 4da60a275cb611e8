// A model read from a file through the loader, drawn frame after frame: the
// whole road from file to pixels, with two objects sharing one material as
// real model files have them.
#include "model/chunk_ids.h"
#include "model/model_types.h"
#include "tests/support/gl_context.h"
#include "tests/support/temp_dir.h"
#include "tools/writers/model_writer.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

using writers::ByteWriter;

// A rectangle in the file's x-z plane, which the loader turns into the
// model's x-y plane, facing the viewer.
writers::ObjectData rectangleObject(const std::string& name, float x0, float z0, float x1, float z1) {
    return {name, {x0, 0, z0, x1, 0, z0, x1, 0, z1, x0, 0, z1}, {0, 1, 2, 0, 2, 3}, {{"paint", {0, 1}}}, {}};
}

writers::Bytes twoObjectsOneMaterial() {
    ByteWriter w;
    writers::beginChunk(w, ChunkId::Main);
    writers::beginChunk(w, ChunkId::Editor);
    writers::beginChunk(w, ChunkId::MaterialBlock);
    writers::nameChunk(w, ChunkId::MaterialName, "paint");
    writers::beginChunk(w, ChunkId::DiffuseColour);
    writers::colourBytes(w, 255, 0, 0);
    w.end();
    w.end();
    writers::objectChunk(w, rectangleObject("left", 4, 8, 20, 24));
    writers::objectChunk(w, rectangleObject("right", 40, 8, 56, 24));
    w.end();
    w.end();
    return w.take();
}

TEST(LoadedModel, ShowsEveryObjectFromTheSecondFrameOn) {
    HeadlessGL gl(64, 64);
    glMatrixMode(GL_PROJECTION);
    glOrtho(0.0, 64.0, 0.0, 64.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glClearColor(0.25f, 0.25f, 0.25f, 1.0f);

    TempDir dir;
    const std::string path = dir.write("data/m.3ds", twoObjectsOneMaterial());
    testing::internal::CaptureStdout();
    Model3DS model(path.c_str(), 1.0f);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(model.meshes.size(), 2u);

    const std::array<std::uint8_t, 4> background{64, 64, 64, 255}, red{255, 0, 0, 255};
    for (int frame = 1; frame <= 3; ++frame) {
        glClear(GL_COLOR_BUFFER_BIT);
        model.draw(0, false);
        const auto want = frame == 1 ? background : red;
        EXPECT_EQ(gl.pixel(12, 16), want) << "left object, frame " << frame;
        EXPECT_EQ(gl.pixel(48, 16), want) << "right object, frame " << frame;
        EXPECT_EQ(gl.pixel(30, 16), background) << "between them, frame " << frame;
    }
}

}  // namespace
