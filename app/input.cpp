#include "app/input.h"

#include <GL/glut.h>

#include "app/camera.h"
#include "app/frame_capture.h"
#include "app/layout_file.h"
#include "app/library_watch.h"
#include "app/scene.h"
#include "app/vehicle.h"
#include "app/walker.h"
#include "app/window.h"

void mouseButton(int button, int state, int x, int y) { pressButton(camera, button, state, x, y); }

void mouseDrag(int x, int y) { dragTo(camera, x, y); }

// Every idle cycle moves the camera (over the solid models when the scene
// file says so) and draws exactly one frame; about once a second it also
// looks whether the scene file changed, and it reads a few entries of data/
// for the watch on the models and maps.
void idleFrame() {
    const auto now = LayoutWatch::Clock::now();
    libraryWatch.step(now);
    layoutWatch.look(now);
    useNearPlane(layoutWatch.nearPlane());
    if (const SolidWorld* world = layoutWatch.solidWorld())
        advanceWalker(camera, walkArea, *world, *layoutWatch.solidBody());
    else
        advanceCamera(camera, walkArea);
    displayScene();
}

void specialKeyPressed(int key, int, int) {
    if (key == GLUT_KEY_F12)
        screenshots.request();  // taken from the next frame, before its swap
    else
        pressSpecialKey(vehicle, key);
}
