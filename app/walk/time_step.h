// Motion counted in time for models and scene folders opened by path: the
// rates the classic viewer applies once per idle cycle (the camera's
// speeds, the fall, the car's speed) apply once per 1/60 s instead, so a
// walk is as fast at 20 frames a second as at 300. The classic viewer,
// started with no path, keeps its count per cycle for the mouse and the
// car; only its W/A/S/D take the motion clock's time (key_walk.h).
// No GL.
#pragma once

#include <chrono>

#include "app/walk/camera.h"
#include "app/walk/solid_world.h"
#include "app/walk/vehicle.h"

namespace timed {

inline constexpr double kCyclesPerSecond = 60.0;
// A stall longer than this (a window dragged, a slow disk) moves the eye no
// further than this long a walk would.
inline constexpr double kLongestStep = 0.25;  // seconds

// The classic cycles that `seconds` stand for: seconds x 60, from 0 (a
// negative or non-finite time) to kLongestStep x 60.
double cyclesFor(double seconds);

// The time since the last call, as cycles; the first call gives 0.
class MotionClock {
public:
    using Clock = std::chrono::steady_clock;
    double tick(Clock::time_point now);

private:
    Clock::time_point last_{};
    bool started_ = false;
};

// The classic steps for `cycles` cycles (any non-negative share of one):
// whole cycles' worth is taken in steps of at most one cycle each, the
// rates scaled to the share; a refused step (its speed set to 0) ends the
// walk of this call and keeps the speed at 0.
void advanceCameraFor(CameraState& state, const WalkArea& area, double cycles);
void advanceWalkerFor(CameraState& state, const WalkArea& area, const SolidWorld& world, const SolidBody& body,
                      double cycles);
void stepVehicleFor(VehicleState& state, double cycles);

}  // namespace timed
