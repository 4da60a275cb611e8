// The program started with paths: GLUT's display and idle handlers for
// models opened by path, and the classic ones counted in time for a scene
// folder. The classic viewer (no path) never uses these.
#pragma once

#include <string>
#include <vector>

// Models opened by path: loads them, frames them, sets the projection's
// planes and the light; then GLUT calls displayOpened and idleOpened.
void startOpened(const std::vector<std::string>& files);
void displayOpened();
void idleOpened();

// A scene folder: the classic frame and idle step with the car's and the
// eye's rates applied per 1/60 s.
void displaySceneInTime();
void idleSceneInTime();
