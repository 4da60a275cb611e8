#include "app/edge/opened_frame.h"

#include <GL/glut.h>

#include "app/capture/frame_readback.h"
#include "app/edge/frame.h"
#include "app/edge/help_panel.h"
#include "app/edge/status_line.h"
#include "app/edge/window.h"
#include "app/layout/active_layout.h"
#include "app/layout/drawn_totals.h"
#include "app/library/model_folder_watch.h"
#include "app/opened/framing.h"
#include "app/opened/opened_scene.h"
#include "app/opened/time_step.h"
#include "app/walk/camera.h"
#include "app/walk/key_walk.h"
#include "app/walk/vehicle.h"
#include "app/walk/walker.h"

namespace {

opened::MotionClock eyeClock;
opened::MotionClock carClock;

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
    const opened::LookAt view = opened::lookAtFor(camera, openedScene.body(), openedScene.scale());
    StatusFacts facts;
    facts.eyeX = view.eyeX;
    facts.eyeZ = view.eyeZ;
    facts.eyeHeight = view.eyeY;
    facts.yaw = camera.yaw;
    facts.targetHeight = camera.targetHeight;
    for (const OpenedScene::Opened& file : openedScene.files()) {
        if (!file.model) continue;
        ++facts.models;
        facts.triangles += trianglesOf(*file.model);
    }
    facts.solid = true;
    return facts;
}

}  // namespace

void startOpened(const std::vector<std::string>& files) {
    openedScene.open(files, OpenedScene::Clock::now());
    usePlanes();
    setOpenNow(openedFiles);
    setStatusFacts(openedFacts);
}

void displayOpened() {
    const opened::LookAt v = opened::lookAtFor(camera, openedScene.body(), openedScene.scale());
    beginFrame({v.eyeX, v.eyeY, v.eyeZ, v.centreX, v.centreY, v.centreZ, v.upX, v.upY, v.upZ});
    // The light where the models are: they may come, and be framed, later.
    const auto light = openedScene.lightPosition();
    glLightfv(GL_LIGHT0, GL_POSITION, light.data());
    openedScene.draw();
    endFrame();
}

void idleOpened() {
    const auto now = OpenedScene::Clock::now();
    openedScene.look(now);
    usePlanes();
    const double cycles = eyeClock.tick(now);
    // W/A/S/D added to the drag; walk units make their speeds the model's.
    advanceWithKeys(camera, keyWalk, [&](CameraState& state) {
        const bool walking = state.forwardSpeed != 0.0 || state.fallSpeed != 0.0;
        if (const SolidWorld* world = walking ? openedScene.worldForWalk() : openedScene.world())
            opened::advanceWalkerFor(state, walkArea, *world, openedScene.body(), cycles);
        else
            opened::advanceCameraFor(state, walkArea, cycles);
    });
    displayOpened();
}

// The classic frame steps the car by its speed once: the speed is scaled
// to the time since the last frame for that step, and put back after.
void displaySceneInTime() {
    const double cycles = carClock.tick(opened::MotionClock::Clock::now());
    const float speed = vehicle.speed;
    vehicle.speed = static_cast<float>(speed * (cycles < 1.0 ? cycles : 1.0));
    // Beyond one cycle's worth, the steps the frame does not take.
    if (cycles > 1.0) opened::stepVehicleFor(vehicle, cycles - 1.0);
    displayScene();
    if (vehicle.speed != 0.0f) vehicle.speed = speed;
}

void idleSceneInTime() {
    const auto now = ActiveLayout::Clock::now();
    modelFolderWatch.step(now);
    activeLayout.look(now);
    useNearPlane(nearPlaneFor(activeLayout.solidBody()));
    const double cycles = eyeClock.tick(now);
    advanceWithKeys(camera, keyWalk, [&](CameraState& state) {  // W/A/S/D added to the drag
        if (const SolidWorld* world = activeLayout.solidWorld())
            opened::advanceWalkerFor(state, walkArea, *world, *activeLayout.solidBody(), cycles);
        else
            opened::advanceCameraFor(state, walkArea, cycles);
    });
    displaySceneInTime();
}
