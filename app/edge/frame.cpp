#include "app/edge/frame.h"

#include <GL/glut.h>

#include <cmath>
#include <limits>

#include "app/capture/frame_readback.h"
#include "app/edge/help_panel.h"
#include "app/edge/status_line.h"
#include "app/edge/window.h"
#include "app/layout/active_layout.h"
#include "app/layout/builtin_layout.h"
#include "app/layout/placement_drawing.h"
#include "app/library/model_library.h"
#include "app/walk/camera.h"
#include "app/walk/time_step.h"
#include "app/walk/vehicle.h"

namespace {

void apply(const layout::Op& op) {
    using layout::Op;
    switch (op.kind) {
        case Op::Push: glPushMatrix(); break;
        case Op::Pop: glPopMatrix(); break;
        case Op::Translate: glTranslatef(op.x, op.y, op.z); break;
        case Op::Rotate: glRotatef(op.x, 0.0f, 1.0f, 0.0f); break;
    }
}

timed::MotionClock carClock;  // a scene folder opened by path

void drawBuiltInLayout() {
    bool first = true;
    for (const layout::Row& row : layout::sceneRows()) {
        for (const layout::Op& op : row.ops) apply(op);
        if (first) glEnable(GL_TEXTURE_2D);
        first = false;
        drawModelByName(row.model, -1);
    }
    glPopMatrix();  // closes the tanks' push
}

}  // namespace

void endFrame() {
    drawStatusLine(windowWidth, windowHeight);  // each nothing at all while off
    drawHelpPanel(windowWidth, windowHeight);
    glFlush();
    screenshotBeforeSwap(windowWidth, windowHeight);
    glutSwapBuffers();
    endView();
}

namespace {

// The frame after the car's step: the layout in use, the car where it now
// is, the panels, the swap.
void drawScene() {
    // With solid models the eye stands its own height above its feet.
    const SolidBody* solid = activeLayout.solidBody();
    const double eyeHeight = solid != nullptr ? camera.feetHeight + solid->eye : kEyeHeight;
    beginFrame({camera.eyeX, eyeHeight, camera.eyeZ, camera.eyeX + 100.0 * std::sin(camera.yaw),
                camera.targetHeight + eyeHeight, camera.eyeZ - 100.0 * std::cos(camera.yaw), 0.0, 1.0, 0.0});

    const FileLayout* file = activeLayout.fileLayout();
    if (file != nullptr)
        drawPlacements(*file);
    else
        drawBuiltInLayout();

    // With solid models the car rides on the surface under where it is drawn.
    float rise = 0.0f;
    if (const SolidWorld* world = activeLayout.solidWorld()) {
        const auto ground = world->groundBelow(layout::kCarOffsetX + vehicle.x, layout::kCarOffsetZ + vehicle.z,
                                               std::numeric_limits<double>::infinity());
        rise = static_cast<float>(ground.value_or(0.0));
    }
    glPushMatrix();
    glTranslatef(layout::kCarOffsetX, layout::kCarOffsetY + rise, layout::kCarOffsetZ);
    glTranslatef(vehicle.x, 0.0f, vehicle.z);
    glRotatef(-vehicle.heading, 0.0f, 1.0f, 0.0f);
    if (file == nullptr)
        drawModelByName(layout::kCarModel, -1);
    else if (file->car != nullptr)
        file->car->draw(0, false);
    glPopMatrix();

    endFrame();
}

}  // namespace

void displayScene() {
    stepVehicle();  // once a frame, whatever time it took
    drawScene();
}

// The car covers its speed once per 1/60 s, in steps of at most one speed;
// the first frame, no time after the start, leaves it where it stands.
void displaySceneInTime() {
    timed::stepVehicleFor(vehicle, carClock.tick(timed::MotionClock::Clock::now()));
    drawScene();
}
