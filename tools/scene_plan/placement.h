// Replays the scene's layout rows on a matrix stack kept on the CPU, the way
// the frame replays them on GL's modelview stack, and reports where each row
// puts its model.
#pragma once

#include <array>
#include <span>
#include <string>
#include <vector>

#include "app/scene_layout.h"

namespace plan {

// Column-major, as glGetFloatv(GL_MODELVIEW_MATRIX) returns it.
using Matrix = std::array<float, 16>;

Matrix identity();
// m · glTranslatef(x, y, z) and m · glRotatef(degrees, 0, 1, 0).
Matrix translated(const Matrix& m, float x, float y, float z);
Matrix rotatedAboutY(const Matrix& m, float degrees);

struct Placement {
    std::string model;
    Matrix matrix;  // the model's own axes in world axes
};

struct Replay {
    std::vector<Placement> placements;  // one per row, in drawing order
    std::string problem;                // empty, or why the table cannot be drawn as it stands
};

// Starts from the identity, as the frame does, and after the last row
// applies the frame's closing pop: a table that pops more than it pushed, or
// leaves more than the tanks' push open, is reported.
Replay replay(std::span<const layout::Row> rows);

}  // namespace plan
