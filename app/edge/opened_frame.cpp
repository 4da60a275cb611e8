/*
 * Runs the viewer for models opened by path. startOpened opens them and gives the help panel and
 * the status line functions to call whenever they draw, so both show the state of that moment.
 * Each idle cycle then updates the scene, sets the planes, moves the shared camera by the time
 * gone by and draws a frame; displayOpened by itself redraws without moving anything.
 */
#include "app/edge/opened_frame.h"

#include <GL/glut.h>

#include "app/capture/frame_readback.h"
#include "app/edge/frame.h"
#include "app/edge/help_panel.h"
#include "app/edge/status_line.h"
#include "app/edge/window.h"
#include "app/layout/drawn_totals.h"
#include "app/opened/framing.h"
#include "app/opened/opened_scene.h"
#include "app/walk/camera.h"
#include "app/walk/key_walk.h"
#include "app/walk/time_step.h"
#include "app/walk/walker.h"

namespace {

timed::MotionClock eyeClock;

void usePlanes() {
    useNearPlane(openedScene.nearPlane());
    useFarPlane(openedScene.farPlane());
}

// The opened files as the help panel names them.
std::string openedFiles() {
    std::string names;
    for (const OpenedScene::Opened& file : openedScene.files()) {
        if (!names.empty()) names += ", ";
        names += file.path;
    }
    return names + " (solid)";
}

// The status line's facts in model units: the eye where the view puts it.
StatusFacts openedFacts() {
    // The same call as in openedView, so the eye shown is the one the frame was drawn from, not
    // the camera's own walk units.
    const opened::LookAt view = opened::lookAtFor(camera, openedScene.body(), openedScene.scale());
    StatusFacts facts;
    facts.eyeX = view.eyeX;
    facts.eyeZ = view.eyeZ;
    facts.eyeHeight = view.eyeY;
    facts.yaw = camera.yaw;
    facts.targetHeight = camera.targetHeight;
    for (const OpenedScene::Opened& file : openedScene.files()) {
        // An entry without a model adds nothing to the counts, though openedFiles still names it.
        if (!file.model) continue;
        ++facts.models;
        facts.triangles += trianglesOf(*file.model);
    }
    facts.solid = true;
    facts.up = opened::shownName(openedScene.upAxis());
    return facts;
}

}  // namespace

// The up axis is set before the files are opened, and the planes are read only afterwards, since
// they come from the opened scene.
void startOpened(const std::vector<std::string>& files, opened::UpAxis up) {
    openedScene.useUpAxis(up);
    openedScene.open(files, OpenedScene::Clock::now());
    usePlanes();
    setOpenNow(openedFiles);
    showUpKey(true);
    setStatusFacts(openedFacts);
}

bool turnOpenedUp() {
    if (!openedScene.active()) return false;
    openedScene.turnUp();
    usePlanes();
    return true;
}

void displayOpened() {
    beginFrame(openedView());
    drawOpenedScene();
    endFrame();
}

void idleOpened() {
    const auto now = OpenedScene::Clock::now();
    openedScene.look(now);
    // Set again each cycle, before the frame is drawn, because look may have changed what is open.
    usePlanes();
    const double cycles = eyeClock.tick(now);
    // W/A/S/D added to the drag; walk units make their speeds the model's.
    advanceWithKeys(camera, keyWalk, 1.0, [&](CameraState& state) {
        // Turning or looking up and down alone does not count as walking. When the world asked for
        // is null, the eye moves by advanceCameraFor, with no solid surfaces involved.
        const bool walking = state.forwardSpeed != 0.0 || state.fallSpeed != 0.0;
        if (const SolidWorld* world = walking ? openedScene.worldForWalk() : openedScene.world())
            timed::advanceWalkerFor(state, walkArea, *world, openedScene.body(), cycles);
        else
            timed::advanceCameraFor(state, walkArea, cycles);
    });
    displayOpened();
}
