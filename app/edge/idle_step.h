// GLUT's idle handler: one step of the whole program.
#pragma once

// The classic step: the eye moves by its rates once per cycle.
void idleFrame();
// The same step for a scene folder opened by path: the rates apply once per
// 1/60 s.
void idleSceneInTime();
