#include "app/walk/time_step.h"

#include <algorithm>
#include <cmath>

#include "app/walk/walker.h"

namespace timed {

namespace {

// Steps of at most one cycle each, together `cycles`.
int stepsFor(double cycles) { return cycles <= 1.0 ? 1 : static_cast<int>(std::ceil(cycles)); }

// Calls `step` with the camera's rates scaled by `share`, then puts back
// the rates the drag set (a speed the step set to 0 stays 0).
template <class Step>
bool scaledStep(CameraState& state, double share, Step&& step) {
    const double forward = state.forwardSpeed, yaw = state.yawRate, height = state.heightRate;
    state.forwardSpeed *= share;
    state.yawRate *= share;
    state.heightRate *= share;
    step();
    const bool refused = forward != 0.0 && state.forwardSpeed == 0.0;
    state.forwardSpeed = refused ? 0.0 : forward;
    state.yawRate = yaw;
    state.heightRate = height;
    return !refused;
}

template <class Step>
void advanceFor(CameraState& state, double cycles, Step&& step) {
    if (!(cycles > 0.0)) return;
    const int steps = stepsFor(cycles);
    const double share = cycles / steps;
    for (int i = 0; i < steps; ++i) {
        if (!scaledStep(state, share, step)) break;
    }
}

}  // namespace

double cyclesFor(double seconds) {
    if (!(seconds > 0.0)) return 0.0;
    return std::min(seconds, kLongestStep) * kCyclesPerSecond;
}

double MotionClock::tick(Clock::time_point now) {
    const bool first = !started_;
    const auto since = now - last_;
    last_ = now;
    started_ = true;
    if (first) return 0.0;
    return cyclesFor(std::chrono::duration<double>(since).count());
}

void advanceCameraFor(CameraState& state, const WalkArea& area, double cycles) {
    advanceFor(state, cycles, [&] { advanceCamera(state, area); });
}

void advanceWalkerFor(CameraState& state, const WalkArea& area, const SolidWorld& world, const SolidBody& body,
                      double cycles) {
    if (!(cycles > 0.0)) return;
    const double share = cycles / stepsFor(cycles);
    advanceFor(state, cycles, [&] {
        // A fall gains kFallAcceleration x share of speed in a share of a
        // cycle and covers speed x share: the walker, which adds one whole
        // cycle's acceleration and drops by the speed it then has, is handed
        // the speed that gives exactly that, and its answer is turned back.
        const double v = std::isfinite(state.fallSpeed) ? state.fallSpeed : 0.0;
        state.fallSpeed = (v + kFallAcceleration * share) * share - kFallAcceleration;
        advanceWalker(state, area, world, body);
        state.fallSpeed = std::min(state.fallSpeed / share, kMaxFallSpeed);
    });
}

void stepVehicleFor(VehicleState& state, double cycles) {
    if (!(cycles > 0.0)) return;
    const int steps = stepsFor(cycles);
    const float speed = state.speed;
    state.speed = static_cast<float>(speed * (cycles / steps));
    for (int i = 0; i < steps && state.speed != 0.0f; ++i) stepVehicle(state);
    if (state.speed != 0.0f) state.speed = speed;  // stopped at the circle: stays stopped
}

}  // namespace timed
