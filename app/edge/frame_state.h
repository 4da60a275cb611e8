// What the window's frames and the picture drawn without a window share: the
// GL state of the whole run, the beginning of a frame, and the models opened
// by path drawn in it. GL, no GLUT.
#pragma once

// The GL state that holds for the whole run: background, shading, depth
// test, fill mode, and lighting with one positional light fixed in the world.
// The matrix mode is left at GL_PROJECTION; the modelview stays the identity.
void setUpFixedState();

// gluLookAt's nine numbers.
struct FrameView {
    double eyeX, eyeY, eyeZ, centreX, centreY, centreZ, upX, upY, upZ;
};
// What every frame begins with: the clear, the view on the projection stack
// (so that lighting, computed with the modelview matrix alone, keeps the
// light fixed in the world), the colour-material state and an identity
// modelview matrix.
void beginFrame(const FrameView& view);
// The view taken off the projection stack again, the modelview matrix
// current.
void endView();

// The view of the models opened by path, from the program's camera.
FrameView openedView();
// The models opened by path, lit from where they are: they may come, and be
// framed, later.
void drawOpenedScene();
