/*
 * Applies arrow-key presses to a car's heading and speed, and moves the car one step at a time
 * along that heading until it passes its stop circle.
 */
#include "app/walk/vehicle.h"

#include <cmath>
#include <numbers>

namespace {

// These equal GLUT's special-key codes for the arrows, so no GLUT header is needed here.
constexpr int kKeyLeft = 100;
constexpr int kKeyUp = 101;
constexpr int kKeyRight = 102;
constexpr int kKeyDown = 103;
constexpr double kSpeedStep = 0.02;      // formed in double, stored in float

}  // namespace

VehicleState vehicle;

void pressSpecialKey(VehicleState& state, int key) {
    switch (key) {
        case kKeyLeft:
            // A car at speed 0 ignores turns.
            if (state.speed != 0.0f) state.heading -= 1.0f;
            break;
        case kKeyRight:
            if (state.speed != 0.0f) state.heading += 1.0f;
            break;
        case kKeyUp:
            state.speed = static_cast<float>(state.speed + kSpeedStep);
            break;
        case kKeyDown:
            state.speed = static_cast<float>(state.speed - kSpeedStep);
            break;
        default:
            break;
    }
}

void stepVehicle(VehicleState& state) {
    // Exact degrees to radians, so the car travels the way it is drawn facing.
    const double a = static_cast<double>(state.heading) * (std::numbers::pi / 180.0);
    // At heading 90 the sine is 1 and the cosine about 0, so speed 0.4 lowers x by 0.4.
    state.x = static_cast<float>(state.x - std::sin(a) * state.speed);
    state.z = static_cast<float>(state.z + std::cos(a) * state.speed);
    // Tested after the move, so the car rests just outside the circle; exactly on it, it keeps
    // going.
    if (state.x * state.x + state.z * state.z > state.stopRadius * state.stopRadius) state.speed = 0.0f;
}

void stepVehicle() { stepVehicle(vehicle); }
