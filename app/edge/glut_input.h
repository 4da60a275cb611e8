// GLUT's keyboard and mouse handlers. They only forward to the camera, the
// car, the window, the panels and the screenshot key; the logic lives there.
#pragma once

void keyPressed(unsigned char key, int x, int y);
void keyReleased(unsigned char key, int x, int y);
void pointerCrossed(int state);
void visibilityChanged(int state);
void specialKeyPressed(int key, int x, int y);
void mouseButton(int button, int state, int x, int y);
void mouseDrag(int x, int y);
