// The help panel: F1 shows every control over the scene, F1 again hides it.
// Off at start; while it is off the frame makes no GL call for it.
#pragma once

#include <functional>
#include <string>

void toggleHelpPanel();
// What the panel names as open, from now on; by default the layout in use
// (the scene file's path, or nothing for the built-in scene).
void setOpenNow(std::function<std::string()> openNow);
// Whether the panel names the key that turns the models (models opened by
// path); not by default.
void showUpKey(bool shown);
bool helpPanelShown();
// Draws the panel at the window's top left when it is shown.
void drawHelpPanel(int windowWidth, int windowHeight);
