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

void setUpFixedState() {
    glClearColor(0.2f, 0.2f, 1.0f, 0.0f);
    glShadeModel(GL_SMOOTH);
    glMatrixMode(GL_PROJECTION);  // the modelview matrix stays the identity
    glLoadIdentity();
    glEnable(GL_DEPTH_TEST);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glEnable(GL_LIGHTING);
    const GLfloat ambient[] = {0.3f, 0.3f, 0.3f, 1.0f};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    // w = 1: a point light, fixed in the world because the view lives on the
    // projection stack.
    const GLfloat lightPosition[] = {30.0f, 30.0f, -30.0f, 1.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, lightPosition);
    glEnable(GL_LIGHT0);
}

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
