// Replays the scene's layout rows on a matrix stack kept on the CPU, the way
// the frame replays them on GL's modelview stack, and reports where each row
// puts its model.
#pragma once

#include <array>
#include <cmath>
#include <numbers>
#include <span>
#include <string>
#include <vector>

#include "app/layout/builtin_layout.h"

namespace plan {

// Column-major, as glGetFloatv(GL_MODELVIEW_MATRIX) returns it: in floats as
// GL keeps it, or in doubles where the exact layout is wanted.
template <typename T>
using MatrixOf = std::array<T, 16>;
using Matrix = MatrixOf<float>;
using PreciseMatrix = MatrixOf<double>;

template <typename T>
MatrixOf<T> identity();
// m · glTranslate(x, y, z) and m · glRotate(degrees, 0, 1, 0).
template <typename T>
MatrixOf<T> translated(const MatrixOf<T>& m, T x, T y, T z);
template <typename T>
MatrixOf<T> rotatedAboutY(const MatrixOf<T>& m, T degrees);

template <typename T>
struct PlacementOf {
    std::string model;
    MatrixOf<T> matrix;  // the model's own axes in world axes
};
using Placement = PlacementOf<float>;

template <typename T>
struct ReplayOf {
    std::vector<PlacementOf<T>> placements;  // one per row, in drawing order
    std::string problem;                     // empty, or why the table cannot be drawn as it stands
};
using Replay = ReplayOf<float>;

// Starts from the identity, as the frame does, and after the last row
// applies the frame's closing pop: a table that pops more than it pushed, or
// leaves more than the tanks' push open, is reported. `replay` computes in
// floats as GL does; `replayPrecise` in doubles, for the layout's own values.
Replay replay(std::span<const layout::Row> rows);
ReplayOf<double> replayPrecise(std::span<const layout::Row> rows);

// A matrix's turn about y in degrees, in (-180, 180]: how far it takes +z
// towards +x.
template <typename T>
double turnOf(const MatrixOf<T>& m) {
    const double degrees = std::atan2(static_cast<double>(m[8]), static_cast<double>(m[10])) * 180.0 / std::numbers::pi;
    return degrees <= -180.0 ? degrees + 360.0 : degrees;
}

}  // namespace plan
