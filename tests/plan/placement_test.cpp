// The plan's CPU replay of the layout table must put every model where GL's
// own modelview stack puts it when the frame replays the same rows.
#include "tools/scene_plan/placement.h"
#include "tests/support/gl_context.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using layout::Op;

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
                case Op::Rotate: glRotatef(op.x, 0.0f, 1.0f, 0.0f); break;
            }
        }
        plan::Matrix m;
        glGetFloatv(GL_MODELVIEW_MATRIX, m.data());
        matrices.push_back(m);
    }
    glPopMatrix();
    return matrices;
}

void expectSameAsGl(std::span<const layout::Row> rows) {
    const plan::Replay cpu = plan::replay(rows);
    const std::vector<plan::Matrix> gl = glReplay(rows);
    ASSERT_EQ(cpu.placements.size(), gl.size());
    for (std::size_t i = 0; i < gl.size(); ++i) {
        EXPECT_EQ(cpu.placements[i].model, rows[i].model);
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
    static const layout::Row rows[] = {
        {{layout::push, layout::T(3, 1, -2), layout::R(30)}, "a"},
        {{layout::T(0, 0, 10), layout::push, layout::R(-137.5f), layout::T(4, 0, 0)}, "b"},
        {{layout::pop, layout::R(200)}, "c"},
    };
    expectSameAsGl(rows);
}

TEST(Placement, UnbalancedTablesAreReported) {
    static const layout::Row tooManyPops[] = {{{layout::pop}, "a"}};
    EXPECT_NE(plan::replay(tooManyPops).problem.find("pop of an empty stack before a"), std::string::npos);
    static const layout::Row noPush[] = {{{layout::T(1, 0, 0)}, "a"}};  // the closing pop finds nothing
    EXPECT_NE(plan::replay(noPush).problem.find("at the end of the table"), std::string::npos);
    static const layout::Row twoOpen[] = {{{layout::push, layout::push}, "a"}};
    EXPECT_NE(plan::replay(twoOpen).problem.find("1 push(es) left open"), std::string::npos);
}

}  // namespace
