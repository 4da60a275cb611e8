// One complete frame per call: the layout in use, the car, the swap.
#pragma once

#include "app/edge/frame_state.h"

// The classic frame: the car steps once per frame.
void displayScene();
// The same frame for a scene folder opened by path: the car's speed applies
// once per 1/60 s.
void displaySceneInTime();

// What every frame ends with: the panels when shown, the flush, the
// screenshot's read, the swap, and the view taken off the projection stack.
void endFrame();
