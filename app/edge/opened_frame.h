// GLUT's display and idle handlers for models opened by path (a scene
// folder opened by path has the classic ones counted in time: frame.h,
// idle_step.h). The classic viewer (no path) never uses these.
#pragma once

#include <string>
#include <vector>

// Models opened by path: loads them, frames them, sets the projection's
// planes and the light; then GLUT calls displayOpened and idleOpened.
void startOpened(const std::vector<std::string>& files);
void displayOpened();
void idleOpened();
