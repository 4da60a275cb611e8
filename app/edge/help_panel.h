// The help panel: F1 shows every control over the scene, F1 again hides it.
// Off at start; while it is off the frame makes no GL call for it.
#pragma once

void toggleHelpPanel();
bool helpPanelShown();
// Draws the panel at the window's top left when it is shown.
void drawHelpPanel(int windowWidth, int windowHeight);
