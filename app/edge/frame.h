// One complete frame per call: the layout in use, the car, the swap.
#pragma once

// The classic frame: the car steps once per frame.
void displayScene();
// The same frame for a scene folder opened by path: the car's speed applies
// once per 1/60 s.
void displaySceneInTime();

// gluLookAt's nine numbers.
struct FrameView {
    double eyeX, eyeY, eyeZ, centreX, centreY, centreZ, upX, upY, upZ;
};
// What every frame begins with: the clear, the view on the projection stack
// (so that lighting, computed with the modelview matrix alone, keeps the
// light fixed in the world), the colour-material state and an identity
// modelview matrix.
void beginFrame(const FrameView& view);
// What every frame ends with: the panels when shown, the flush, the
// screenshot's read, the swap, and the view taken off the projection stack.
void endFrame();
