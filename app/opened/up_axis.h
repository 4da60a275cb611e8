// Which axis of a model file points up on screen. The loader stores a file
// point (x, y, z) as (x, z, -y): the file's +Z up, as 3D Studio writes it.
// Many exported files have +Y up instead; turned a quarter about the x axis,
// (x, y, z) -> (x, -z, y), their stored points are the file's own again and
// its +Y points up. The framing, the floor, the solid world and the light
// all live in the turned axes; only the drawing turns the stored points,
// and the solid world turns its triangles. No GL.
#pragma once

#include <optional>
#include <string_view>

#include "app/opened/framing.h"

namespace opened {

enum class UpAxis { Z, Y };

// "z" or "y", as --up takes it; nothing for anything else.
std::optional<UpAxis> upAxisNamed(std::string_view name);
// The name --up takes: "z" or "y".
const char* optionName(UpAxis up);
// As the status line shows it: "+Z" or "+Y".
const char* shownName(UpAxis up);
UpAxis otherAxis(UpAxis up);

struct Point {
    double x = 0.0, y = 0.0, z = 0.0;
};
// A stored point in the axes the models are drawn and walked in.
Point turned(UpAxis up, const Point& stored);
// The box holding `stored` once turned; an invalid box stays invalid.
Bounds turned(UpAxis up, const Bounds& stored);
// The turn about the x axis, in degrees, for glRotated(angle, 1, 0, 0).
double turnDegreesAboutX(UpAxis up);

}  // namespace opened
