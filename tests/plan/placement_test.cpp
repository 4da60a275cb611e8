// The plan's CPU replay of the layout table must put every model where GL's
// own modelview stack puts it when the frame replays the same rows; so must
// the built-in layout written as a scene file, placed by translate and turn.
#include "tests/support/gl_context.h"
#include "tools/scene_plan/placement.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/layout/scene_file_reader.h"
#include "app/walk/camera.h"
#include "app/walk/vehicle.h"
#include "tools/scene_plan/scene_writer.h"

namespace {

using layout::Op;

// Runs the table through GL's own stack and returns one matrix per row, in row order, so entry i
// belongs to rows[i]. It needs a current GL context, which the calling test provides with
// HeadlessGL.
std::vector<plan::Matrix> glReplay(std::span<const layout::Row> rows) {
    std::vector<plan::Matrix> matrices;
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    for (const layout::Row& row : rows) {
        for (const Op& op : row.ops) {
            switch (op.kind) {
                case Op::Push: glPushMatrix(); break;
                case Op::Pop: glPopMatrix(); break;
                case Op::Translate: glTranslatef(op.x, op.y, op.z); break;
                // A turn keeps its angle in x, in degrees, and is about the upright y axis.
                case Op::Rotate: glRotatef(op.x, 0.0f, 1.0f, 0.0f); break;
            }
        }
        // Read after the row's own operations and before the next row's, since a row's operations
        // come before its model. Later pushes and pops can't change the copy.
        plan::Matrix m;
        glGetFloatv(GL_MODELVIEW_MATRIX, m.data());
        matrices.push_back(m);
    }
    // A table ends with one push still open. This closing pop takes it off, so the stack is as
    // deep after the call as before it and replays can follow one another.
    glPopMatrix();
    return matrices;
}

void expectSameAsGl(std::span<const layout::Row> rows) {
    const plan::Replay cpu = plan::replay(rows);
    const std::vector<plan::Matrix> gl = glReplay(rows);
    // Must stop here on a mismatch, because the loop uses one index for both lists.
    ASSERT_EQ(cpu.placements.size(), gl.size());
    for (std::size_t i = 0; i < gl.size(); ++i) {
        EXPECT_EQ(cpu.placements[i].model, rows[i].model);
        // Elements are compared in GL's column order, so 12, 13 and 14 are the x, y and z of the
        // move.
        for (int k = 0; k < 16; ++k) {
            EXPECT_NEAR(cpu.placements[i].matrix[k], gl[i][k], 1e-4f) << "row " << i + 1 << " (" << rows[i].model
                                                                       << "), element " << k;
        }
    }
}

TEST(Placement, TheSceneTableLandsWhereGlPutsIt) {
    HeadlessGL gl;
    const plan::Replay cpu = plan::replay(layout::sceneRows());
    EXPECT_EQ(cpu.problem, "");
    expectSameAsGl(layout::sceneRows());
}

// Turns that are not quarter turns, a turn after a move and a move after a
// turn, and a pop back to a remembered frame.
TEST(Placement, OddAnglesAndNestingLandWhereGlPutsThem) {
    HeadlessGL gl;
    // The pop before c returns to the frame saved by b's push, which already holds b's first move:
    // c stands at T(3, 1, -2) R(30) T(0, 0, 10) R(200), without b's turn of -137.5 or its move by
    // 4.
    static const layout::Row rows[] = {
        {{layout::push, layout::T(3, 1, -2), layout::R(30)}, "a"},
        {{layout::T(0, 0, 10), layout::push, layout::R(-137.5f), layout::T(4, 0, 0)}, "b"},
        {{layout::pop, layout::R(200)}, "c"},
    };
    expectSameAsGl(rows);
}

// Only the CPU replay runs here, so no GL context is made.
TEST(Placement, UnbalancedTablesAreReported) {
    static const layout::Row tooManyPops[] = {{{layout::pop}, "a"}};
    EXPECT_NE(plan::replay(tooManyPops).problem.find("pop of an empty stack before a"), std::string::npos);
    static const layout::Row noPush[] = {{{layout::T(1, 0, 0)}, "a"}};  // the closing pop finds nothing
    EXPECT_NE(plan::replay(noPush).problem.find("at the end of the table"), std::string::npos);
    // Two pushes less the closing pop leave one open.
    static const layout::Row twoOpen[] = {{{layout::push, layout::push}, "a"}};
    EXPECT_NE(plan::replay(twoOpen).problem.find("1 push(es) left open"), std::string::npos);
}

// A scene file's placement as the viewer draws it: glTranslatef, glRotatef.
plan::Matrix glPlacement(const scenefile::Placement& p) {
    // Starting from the identity makes each placement independent of the one before. The move
    // comes before the turn, so the model turns about its own origin and x, y, z stay unturned.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(p.x, p.y, p.z);
    glRotatef(p.turn, 0.0f, 1.0f, 0.0f);
    plan::Matrix m;
    glGetFloatv(GL_MODELVIEW_MATRIX, m.data());
    return m;
}

TEST(WrittenScene, PlacesEveryModelWhereTheTableDoes) {
    HeadlessGL gl;
    const scenefile::Parsed parsed = scenefile::parse(plan::builtInSceneText(), "scene-example.txt");
    EXPECT_EQ(parsed.messages, std::vector<std::string>{});
    const auto rows = layout::sceneRows();
    const std::vector<plan::Matrix> table = glReplay(rows);
    ASSERT_EQ(parsed.scene.placements.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const scenefile::Placement& p = parsed.scene.placements[i];
        EXPECT_EQ(p.model, rows[i].model) << "row " << i + 1;
        const plan::Matrix m = glPlacement(p);
        for (int k = 0; k < 16; ++k) {
            // The tolerance grows with the element: 1e-5 for turn entries, which never exceed 1,
            // but 0.002 for a coordinate of 200. Near 200 neighbouring floats are already about
            // 1.5e-5 apart, so a fixed 1e-5 would be too strict.
            const float tolerance = 1e-5f * std::max({1.0f, std::fabs(m[k]), std::fabs(table[i][k])});
            EXPECT_NEAR(m[k], table[i][k], tolerance) << "row " << i + 1 << " (" << rows[i].model << "), element " << k;
        }
    }
}

TEST(WrittenScene, CarriesTheBuiltInWalkAreaEyeAndCar) {
    const std::string text = plan::builtInSceneText();
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_TRUE(text.starts_with("# ")) << text.substr(0, 80);
    EXPECT_NE(text.find("data/scene.txt"), std::string::npos);

    const scenefile::Scene scene = scenefile::parse(text, "scene-example.txt").scene;
    EXPECT_EQ(scene.walkRadius, layout::kWalkRadius);
    ASSERT_EQ(scene.keepOuts.size(), std::size(layout::kKeptFree));
    for (std::size_t i = 0; i < scene.keepOuts.size(); ++i) {
        const layout::KeptFree& want = layout::kKeptFree[i];
        const scenefile::KeepOut& got = scene.keepOuts[i];
        // Compared as whole lists, so a failure prints all four numbers of the rectangle together.
        EXPECT_EQ(std::vector<double>({got.x1, got.z1, got.x2, got.z2}), std::vector<double>({want.x1, want.z1, want.x2, want.z2}))
            << want.why;
    }
    // Sets the shared camera to its starting view, which the checks below read.
    initCamera();
    EXPECT_TRUE(scene.eye.given);
    EXPECT_EQ(scene.eye.x, camera.eyeX);
    EXPECT_EQ(scene.eye.z, camera.eyeZ);
    // The yaw has gone to a turn and back, which may round its last digits, hence a tolerance
    // where the positions must match exactly.
    EXPECT_NEAR(scenefile::yawForTurn(scene.eye.turn), camera.yaw, 1e-12);
    EXPECT_EQ(camera.yaw, -0.5);
    const VehicleState start;
    EXPECT_EQ(scene.car.model, layout::kCarModel);
    EXPECT_EQ(scene.car.x, start.x);
    EXPECT_EQ(scene.car.z, start.z);
    EXPECT_EQ(scenefile::headingForTurn(scene.car.turn), start.heading);
    EXPECT_EQ(scene.car.stop, kStopRadius);
}

TEST(WrittenScene, NumbersReadBackAsTheSameFloatAndWholeOnesPlainly) {
    struct Case {
        double value;
        const char* text;
    };
    // -75.99999999999997 becomes -76 by rounding to float, but 1.2e-15 is a float of its own and
    // has to be written as 0 deliberately. The others show nine significant digits, enough to tell
    // any two floats apart.
    for (const Case& c : {Case{-76.0, "-76"}, Case{-75.99999999999997, "-76"}, Case{1.2e-15, "0"}, Case{-1e-14, "0"},
                          Case{90.00000000000001, "90"}, Case{0.1, "0.100000001"}, Case{-2.5, "-2.5"},
                          Case{1234567.875, "1234567.88"}}) {
        EXPECT_EQ(plan::floatText(c.value), c.text) << c.value;
    }
    // Whatever is written reads back as the float it came from.
    for (const float f : {0.1f, -7.3f, 1e-7f, 123456.789f, 3.0e38f, 208.647888f}) {
        // 1e-7 must survive here, so what counts as zero has to stay well below it.
        EXPECT_EQ(std::stof(plan::floatText(f)), f) << plan::floatText(f);
    }
    EXPECT_EQ(plan::doubleText(150.0), "150");
    // The turn is a double, and must come back with every bit, which nine digits would not ensure.
    EXPECT_EQ(std::stod(plan::doubleText(scenefile::turnForYaw(-0.5))), scenefile::turnForYaw(-0.5));
}

}  // namespace
