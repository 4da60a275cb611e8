#include "app/window.h"

#include <GL/glut.h>

#include <cstdlib>

int windowWidth = 640;
int windowHeight = 480;

double aspectRatio(int width, int height) {
    // A minimised window may report a height of 0.
    return static_cast<double>(width) / static_cast<double>(height == 0 ? 1 : height);
}

void reshapeWindow(int width, int height) {
    windowWidth = width;
    windowHeight = height;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, aspectRatio(width, height), 1.0, 10000.0);
    glutPostRedisplay();
}

void keyPressed(unsigned char key, int, int) {
    switch (key) {
        case 27:   // Escape
        case 'k':  // lower case only
            std::exit(1);
        case ' ':
            glutFullScreen();  // there is no way back to a window
            break;
        default:
            break;
    }
}
