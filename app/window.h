// The window: its size, the resize handler and the keyboard handler.
#pragma once

extern int windowWidth;
extern int windowHeight;

void reshapeWindow(int width, int height);
void keyPressed(unsigned char key, int x, int y);
// The aspect ratio for a window of this size; a height of 0 counts as 1.
double aspectRatio(int width, int height);
