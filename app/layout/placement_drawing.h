// Drawing a scene file's layout: GL only, no GLUT, so that the frame and the
// layout benchmark draw placements with the same code.
#pragma once

#include "app/layout/placed_models.h"

// Enables texturing, then draws each placement on its own from the current
// modelview matrix: translated, then turned about y, with the model's own
// draw, the matrix restored after each.
void drawPlacements(const FileLayout& file);
