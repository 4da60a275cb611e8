// How far above the ground the eye stands, and the body that walks solid
// models.
#pragma once

// The eye stands this far above the ground: the ground plane without solid
// models, and by default the surface underfoot with them.
inline constexpr double kEyeHeight = 3.0;

// The walker's body, from the scene file's `solid` line: the eye stands
// `eye` above the surface underfoot, steps at most `step` up or down, and
// keeps `radius` away from every face that is not underfoot.
struct SolidBody {
    double eye = kEyeHeight;
    double step = 1.0;
    double radius = 0.75;  // see solidNearPlane (walker.h) for what it bounds
};
