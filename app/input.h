// GLUT input and idle handlers. They only forward to the camera, vehicle and
// window code; the logic lives there.
#pragma once

void mouseButton(int button, int state, int x, int y);
void mouseDrag(int x, int y);
void idleFrame();
void specialKeyPressed(int key, int x, int y);
