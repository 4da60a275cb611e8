// Where everything of the fixed scene stands: the layout table of the models,
// where the car is drawn relative to its position, and the walk area. The
// viewer draws from these (edge/frame.cpp, edge/main.cpp) and the plan picture
// (tools/scene_plan) is made from them; no GL here.
#pragma once

#include <initializer_list>
#include <span>

namespace layout {

// One matrix operation of the layout: push, pop, translate or rotate about y.
struct Op {
    enum Kind { Push, Pop, Translate, Rotate } kind;
    float x = 0.0f, y = 0.0f, z = 0.0f;  // translation, or the angle in degrees in x
};

constexpr Op push{Op::Push};
constexpr Op pop{Op::Pop};
constexpr Op T(float x, float y, float z) { return {Op::Translate, x, y, z}; }
constexpr Op R(float degrees) { return {Op::Rotate, degrees}; }

// The ops are applied in order to the modelview stack, then the model is
// drawn in the resulting frame.
struct Row {
    std::initializer_list<Op> ops;
    const char* model;
};

// The rows in drawing order. The modelview matrix is the identity before the
// first row; after the last one, one pop closes the tanks' push.
std::span<const Row> sceneRows();

// The car is drawn with push, T(kCarOffset) T(x, 0, z) R(-heading), pop,
// where x, z and heading are the vehicle's (app/walk/vehicle.h).
inline constexpr const char* kCarModel = "sam.3ds";
inline constexpr float kCarOffsetX = -2.0f;
inline constexpr float kCarOffsetY = -5.0f;
inline constexpr float kCarOffsetZ = 0.0f;

// The walk area: the eye stays within kWalkRadius - 1 of the origin and out
// of one square round each tank (two opposite corners, x and z each).
inline constexpr double kWalkRadius = 150.0;
struct KeptFree {
    double x1, z1, x2, z2;
    const char* why;
};
inline constexpr KeptFree kKeptFree[] = {
    {-30.0, -40.0, -10.0, -20.0, "first tank, at (-20, -30)"},
    {-30.0, 0.0, -10.0, 20.0, "second tank, at (-20, 10)"},
    {20.0, 0.0, 40.0, 20.0, "third tank, at (30, 10)"},
};

}  // namespace layout
