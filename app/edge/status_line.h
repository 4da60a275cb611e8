// The status line: F2 shows the frame rate, where the eye stands and what is
// drawn at the window's bottom left, F2 again hides it. Off at start; while
// it is off the frame makes no GL call for it and times nothing.
#pragma once

#include <functional>

#include "app/edge/panel_text.h"

void toggleStatusLine();
// Where the eye is and what is drawn, from now on (the frame rate is the
// line's own); by default from the camera and the layout in use.
void setStatusFacts(std::function<StatusFacts()> facts);
bool statusLineShown();
// Times this frame and draws the line when it is shown.
void drawStatusLine(int windowWidth, int windowHeight);
