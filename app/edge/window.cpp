#include "app/edge/window.h"

#include <GL/glut.h>

int windowWidth = 640;
int windowHeight = 480;

namespace {

double nearPlane = 1.0;
double farPlane = 10000.0;

void setProjection() {
    gluPerspective(45.0, aspectRatio(windowWidth, windowHeight), nearPlane, farPlane);
}

}  // namespace

double aspectRatio(int width, int height) {
    // A minimised window may report a height of 0.
    return static_cast<double>(width) / static_cast<double>(height == 0 ? 1 : height);
}

// No drawing here, not even a clear: the frame that follows clears anyway,
// and a GL implementation may fix its buffers' size at the first drawing
// after a swap. Mesa's software rasterizer does: when two resizes arrive
// before a frame, a clear in the first one's handler would leave the frame
// after the second one drawn at the first size, in a corner of the window.
void reshapeWindow(int width, int height) {
    windowWidth = width;
    windowHeight = height;
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    setProjection();
    glutPostRedisplay();
}

namespace {

void setProjectionKeepingMode() {
    GLint mode = GL_MODELVIEW;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    setProjection();
    glMatrixMode(static_cast<GLenum>(mode));
}

}  // namespace

void useNearPlane(double plane) {
    if (plane == nearPlane) return;
    nearPlane = plane;
    setProjectionKeepingMode();
}

void useFarPlane(double plane) {
    if (plane == farPlane) return;
    farPlane = plane;
    setProjectionKeepingMode();
}
