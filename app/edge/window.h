// The window: its size, the GL state of the whole run, the resize handler and
// the projection.
#pragma once

extern int windowWidth;
extern int windowHeight;

void reshapeWindow(int width, int height);
// The projection's near plane from now on (1 at first); a change sets the
// projection again at once, the matrix mode left as it was. The same plane
// again does nothing, not one GL call.
void useNearPlane(double plane);
// The same for the far plane (10000 at first).
void useFarPlane(double plane);
// The aspect ratio for a window of this size; a height of 0 counts as 1.
double aspectRatio(int width, int height);
