// GLUT's display and idle handlers for models opened by path (a scene
// folder opened by path has the classic ones counted in time: frame.h,
// idle_step.h). The classic viewer (no path) never uses these.
#pragma once

#include <string>
#include <vector>

#include "app/opened/up_axis.h"

// Models opened by path: loads them with `up` up, frames them, sets the
// projection's planes and the light; then GLUT calls displayOpened and
// idleOpened.
void startOpened(const std::vector<std::string>& files, opened::UpAxis up);
// The key `u`: the models turned so that the file's other axis is up, and
// framed again. False when no models are opened by path (nothing done).
bool turnOpenedUp();
void displayOpened();
void idleOpened();
