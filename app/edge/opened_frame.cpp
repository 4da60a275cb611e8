#include "app/edge/opened_frame.h"

#include <GL/glut.h>

#include "app/capture/frame_readback.h"
#include "app/edge/frame.h"
#include "app/edge/window.h"
#include "app/layout/active_layout.h"
#include "app/library/model_folder_watch.h"
#include "app/opened/framing.h"
#include "app/opened/opened_scene.h"
#include "app/opened/time_step.h"
#include "app/walk/camera.h"
#include "app/walk/vehicle.h"
#include "app/walk/walker.h"

namespace {

opened::MotionClock eyeClock;
opened::MotionClock carClock;

void usePlanes() {
    useNearPlane(openedScene.nearPlane());
    useFarPlane(openedScene.farPlane());
}

}  // namespace

void startOpened(const std::vector<std::string>& files) {
    openedScene.open(files, OpenedScene::Clock::now());
    usePlanes();
}

void displayOpened() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // As the classic frame: the view on the projection stack.
    const opened::LookAt v = opened::lookAtFor(camera, openedScene.body(), openedScene.scale());
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    gluLookAt(v.eyeX, v.eyeY, v.eyeZ, v.centreX, v.centreY, v.centreZ, v.upX, v.upY, v.upZ);
    glMatrixMode(GL_MODELVIEW);

    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    glColor3f(0.6f, 0.6f, 1.0f);
    glDisable(GL_COLOR_MATERIAL);

    glLoadIdentity();
    // The light where the models are: they may come, and be framed, later.
    const auto light = openedScene.lightPosition();
    glLightfv(GL_LIGHT0, GL_POSITION, light.data());
    openedScene.draw();

    glFlush();
    screenshotBeforeSwap(windowWidth, windowHeight);
    glutSwapBuffers();

    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

void idleOpened() {
    const auto now = OpenedScene::Clock::now();
    openedScene.look(now);
    usePlanes();
    const double cycles = eyeClock.tick(now);
    const bool walking = camera.forwardSpeed != 0.0 || camera.fallSpeed != 0.0;
    if (const SolidWorld* world = walking ? openedScene.worldForWalk() : openedScene.world())
        opened::advanceWalkerFor(camera, walkArea, *world, openedScene.body(), cycles);
    else
        opened::advanceCameraFor(camera, walkArea, cycles);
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
    if (const SolidWorld* world = activeLayout.solidWorld())
        opened::advanceWalkerFor(camera, walkArea, *world, *activeLayout.solidBody(), cycles);
    else
        opened::advanceCameraFor(camera, walkArea, cycles);
    displaySceneInTime();
}
