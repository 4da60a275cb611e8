// GLUT's idle handler: one step of the whole program.
#pragma once

void idleFrame();
