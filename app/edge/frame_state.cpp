/*
 * Sets the GL state for the run and brackets each frame. beginFrame multiplies the view onto a
 * pushed copy of the projection matrix and endView drops that copy, so the two must be called in
 * pairs, or one frame's view would be multiplied onto the last. drawOpenedScene belongs between
 * them.
 */
#include "app/edge/frame_state.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include "app/opened/framing.h"
#include "app/opened/opened_scene.h"
#include "app/walk/camera.h"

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

void beginFrame(const FrameView& view) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    gluLookAt(view.eyeX, view.eyeY, view.eyeZ, view.centreX, view.centreY, view.centreZ, view.upX, view.upY, view.upZ);
    glMatrixMode(GL_MODELVIEW);

    // While colour material is enabled, glColor3f writes into the ambient and diffuse material of
    // both faces. Disabling it leaves 0.6, 0.6, 1.0 there, and later glColor calls leave the
    // material alone while it is off.
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    glColor3f(0.6f, 0.6f, 1.0f);
    glDisable(GL_COLOR_MATERIAL);

    glLoadIdentity();
}

void endView() {
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

FrameView openedView() {
    const opened::LookAt v = opened::lookAtFor(camera, openedScene.body(), openedScene.scale());
    return {v.eyeX, v.eyeY, v.eyeZ, v.centreX, v.centreY, v.centreZ, v.upX, v.upY, v.upZ};
}

void drawOpenedScene() {
    const auto light = openedScene.lightPosition();
    // GL transforms the position by the modelview matrix current at this call, which is the
    // identity right after beginFrame.
    glLightfv(GL_LIGHT0, GL_POSITION, light.data());
    openedScene.draw();
}
