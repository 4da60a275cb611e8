#include "app/edge/glut_input.h"

#include <GL/glut.h>

#include <cstdlib>

#include "app/capture/frame_readback.h"
#include "app/edge/help_panel.h"
#include "app/edge/opened_frame.h"
#include "app/edge/status_line.h"
#include "app/walk/camera.h"
#include "app/walk/key_walk.h"
#include "app/walk/vehicle.h"

void keyPressed(unsigned char key, int, int) {
    switch (key) {
        case 27:   // Escape
        case 'k':  // lower case only
            std::exit(1);
        case ' ':
            glutFullScreen();  // there is no way back to a window
            break;
        case 'u':  // models opened by path: the other axis up; elsewhere nothing
            if (!turnOpenedUp()) pressWalkKey(keyWalk.held, key);
            break;
        default:
            pressWalkKey(keyWalk.held, key);  // W, A, S, D; other keys do nothing
            break;
    }
}

void keyReleased(unsigned char key, int, int) { releaseWalkKey(keyWalk.held, key); }

// GLUT reports no release for a key held while the window loses the
// keyboard. With the focus following the pointer (X without a window
// manager, or set so) the keyboard goes with the pointer; a hidden or
// covered window has lost it as well. A key still held in the window comes
// back with its next repeat.
void pointerCrossed(int state) {
    if (state == GLUT_LEFT) releaseAllWalkKeys(keyWalk.held);
}

void visibilityChanged(int state) {
    if (state == GLUT_NOT_VISIBLE) releaseAllWalkKeys(keyWalk.held);
}

void specialKeyPressed(int key, int, int) {
    if (key == GLUT_KEY_F12)
        screenshots.request();  // taken from the next frame, before its swap
    else if (key == GLUT_KEY_F1)
        toggleHelpPanel();
    else if (key == GLUT_KEY_F2)
        toggleStatusLine();
    else
        pressSpecialKey(vehicle, key);
}

void mouseButton(int button, int state, int x, int y) { pressButton(camera, button, state, x, y); }

void mouseDrag(int x, int y) { dragTo(camera, x, y); }
