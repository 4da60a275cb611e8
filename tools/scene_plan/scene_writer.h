// The viewer's built-in layout written out as a scene file (app/layout/scene_file_reader.h):
// the start a person edits to lay out a scene of their own.
#pragma once

#include <string>

namespace plan {

// The layout table (replayed with replayPrecise), the walk area, the eye's
// start and the car, as the text of a scene file with "\n" line ends, under
// a comment that says what the file is and how to use it. Empty when the
// table does not replay (see plan::replay).
std::string builtInSceneText();

// A number as a scene file holds it: the float that `value` becomes reads
// back from the text unchanged, and a value within rounding of a whole
// number is written as that number ("-76", not "-75.9999981").
std::string floatText(double value);
// A double that reads back unchanged ("%.17g"; whole numbers plainly).
std::string doubleText(double value);

}  // namespace plan
