// Lines of text in a dimmed box over the frame, in GLUT's 9 by 15 bitmap
// font: the help panel's and the status line's drawing. Needs GLUT
// initialised (for its font) and a current GL context.
#pragma once

#include <string>
#include <vector>

#include "app/edge/panel_text.h"

// Draws the box at `corner` of a window of this size and the lines in it.
// Every piece of GL state it changes is given back: the attributes (lighting,
// depth test, texture, blending, colour, raster position, matrix mode) and
// both matrices, so that the frame goes on as if nothing had been drawn.
// The first box drawn reads GLUT's glyphs back from the frame it is drawn
// over (their pixels put back as they were); a window too small for them
// (256 by 126) gets GLUT's glyphs one by one instead.
void drawTextBox(const std::vector<std::string>& lines, Corner corner, int windowWidth, int windowHeight);
// The glyphs are read again by the next box, and every box's texture made
// again, in the context current then (for a test's new context).
void forgetTextBoxGlyphs();

// With DOLMIRA_PANEL_ECHO set in the environment, prints each line after
// `tag` (one console line each) when they differ from `last`, which then
// holds them. Without it, nothing. For tests that read a panel back.
void echoPanelLines(const char* tag, const std::vector<std::string>& lines, std::vector<std::string>& last);
