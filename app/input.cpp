#include "app/input.h"

#include "app/camera.h"
#include "app/layout_file.h"
#include "app/scene.h"
#include "app/vehicle.h"
#include "app/walker.h"
#include "app/window.h"

void mouseButton(int button, int state, int x, int y) { pressButton(camera, button, state, x, y); }

void mouseDrag(int x, int y) { dragTo(camera, x, y); }

// Every idle cycle moves the camera (over the solid models when the scene
// file says so) and draws exactly one frame; about once a second it also
// looks whether the scene file changed.
void idleFrame() {
    layoutWatch.look(LayoutWatch::Clock::now());
    useNearPlane(layoutWatch.nearPlane());
    if (const SolidWorld* world = layoutWatch.solidWorld())
        advanceWalker(camera, walkArea, *world, *layoutWatch.solidBody());
    else
        advanceCamera(camera, walkArea);
    displayScene();
}

void specialKeyPressed(int key, int, int) { pressSpecialKey(vehicle, key); }
