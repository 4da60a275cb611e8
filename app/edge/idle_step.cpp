#include "app/edge/idle_step.h"

#include "app/edge/frame.h"
#include "app/edge/window.h"
#include "app/layout/active_layout.h"
#include "app/library/model_folder_watch.h"
#include "app/walk/key_walk.h"
#include "app/walk/time_step.h"
#include "app/walk/walker.h"

namespace {

timed::MotionClock keyClock;  // W/A/S/D walk in time here too
timed::MotionClock sceneClock;  // a scene folder opened by path

}  // namespace

// Every idle cycle moves the camera (over the solid models when the scene
// file says so) and draws exactly one frame; about once a second it also
// looks whether the scene file changed, and it reads a few entries of data/
// for the watch on the models and maps. The drag moves the eye per cycle,
// W/A/S/D by the time since the last cycle.
void idleFrame() {
    const auto now = ActiveLayout::Clock::now();
    modelFolderWatch.step(now);
    activeLayout.look(now);
    useNearPlane(nearPlaneFor(activeLayout.solidBody()));
    const double keyCycles = keyClock.tick(now);
    advanceWithKeys(camera, keyWalk, keyCycles, [](CameraState& state) {  // W/A/S/D added to the drag
        if (const SolidWorld* world = activeLayout.solidWorld())
            advanceWalker(state, walkArea, *world, *activeLayout.solidBody());
        else
            advanceCamera(state, walkArea);
    });
    displayScene();
}

void idleSceneInTime() {
    const auto now = ActiveLayout::Clock::now();
    modelFolderWatch.step(now);
    activeLayout.look(now);
    useNearPlane(nearPlaneFor(activeLayout.solidBody()));
    const double cycles = sceneClock.tick(now);
    advanceWithKeys(camera, keyWalk, 1.0, [&](CameraState& state) {  // W/A/S/D added to the drag
        if (const SolidWorld* world = activeLayout.solidWorld())
            timed::advanceWalkerFor(state, walkArea, *world, *activeLayout.solidBody(), cycles);
        else
            timed::advanceCameraFor(state, walkArea, cycles);
    });
    displaySceneInTime();
}
