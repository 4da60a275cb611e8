#include "app/walk/walker.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Sweep pieces are at most this part of the radius long, so that the feet
// follow the ground closely and each piece's search stays small. (Thin
// walls are caught by the crossing test whatever the length.)
constexpr double kPieceOfRadius = 0.5;
// ... and never shorter than this, so that a body of radius 0 still sweeps a
// long step in a bounded number of pieces.
constexpr double kShortestPiece = 0.05;
constexpr int kMostPieces = 1024;

// See solidNearPlane.
constexpr double kNearOfRadius = 0.4;
constexpr double kNearestPlane = 0.05;
constexpr double kFarthestNearPlane = 0.3;

}  // namespace

double solidNearPlane(double radius) {
    const double plane = radius * kNearOfRadius;
    if (!(plane >= kNearestPlane)) return kNearestPlane;
    return std::min(plane, kFarthestNearPlane);
}

double nearPlaneFor(const SolidBody* body) { return body != nullptr ? solidNearPlane(body->radius) : 1.0; }

bool standOnGround(CameraState& state, const SolidWorld& world) {
    const auto ground = world.groundBelow(state.eyeX, state.eyeZ, std::numeric_limits<double>::infinity());
    state.fallSpeed = 0.0;
    if (!ground) return false;
    state.feetHeight = *ground;
    return true;
}

void advanceWalker(CameraState& state, const WalkArea& area, const SolidWorld& world, const SolidBody& body) {
    // The move uses the yaw from before this cycle's turn, as advanceCamera's.
    const double x0 = state.eyeX, z0 = state.eyeZ;
    const GroundPoint to = proposedStep(state);
    const double x1 = to.x, z1 = to.z;
    turnAndTilt(state);
    if (!std::isfinite(state.feetHeight)) state.feetHeight = 0.0;
    if (!std::isfinite(state.fallSpeed)) state.fallSpeed = 0.0;

    if (x1 != x0 || z1 != z0) {
        bool taken = std::isfinite(x1) && std::isfinite(z1) && isWalkable(area, x1, z1);
        double feet = state.feetHeight;
        if (taken) {
            const double length = std::hypot(x1 - x0, z1 - z0);
            double piece = body.radius * kPieceOfRadius;
            if (!(piece >= kShortestPiece)) piece = kShortestPiece;  // NaN too
            const int pieces = static_cast<int>(std::clamp(std::ceil(length / piece), 1.0, double(kMostPieces)));
            // Out of the world already (its floor taken away, nothing
            // below): the eye may walk on through the air towards ground.
            const bool grounded = world.groundBelow(x0, z0, feet + body.step + kStepSkin).has_value();
            double px = x0, pz = z0;
            for (int i = 1; i <= pieces && taken; ++i) {
                const double t = static_cast<double>(i) / pieces;
                const double qx = x0 + t * (x1 - x0), qz = z0 + t * (z1 - z0);
                const auto ground = world.groundBelow(qx, qz, feet + body.step + kStepSkin);
                if (!ground && grounded) {
                    taken = false;  // nothing under it: the world has no hole to fall out of
                    break;
                }
                // Down a slope or a stair the feet follow; over a higher edge
                // they stay up for now and fall below.
                const double next = ground && *ground >= feet - body.step - kStepSkin ? *ground : feet;
                taken = world.moveClear(px, pz, feet, qx, qz, next, body);
                px = qx, pz = qz, feet = next;
            }
        }
        if (taken) {
            state.eyeX = x1;
            state.eyeZ = z1;
            if (feet != state.feetHeight) state.fallSpeed = 0.0;
            state.feetHeight = feet;
        } else {
            state.forwardSpeed = 0.0;
        }
    }

    // Over an edge, or above a floor taken away: fall, faster each cycle,
    // onto the highest surface below (none: stay, nothing to fall to).
    const auto ground = world.groundBelow(state.eyeX, state.eyeZ, state.feetHeight + kStepSkin);
    if (!ground || *ground >= state.feetHeight) {
        state.fallSpeed = 0.0;
        return;
    }
    state.fallSpeed = std::min(state.fallSpeed + kFallAcceleration, kMaxFallSpeed);
    state.feetHeight = std::max(*ground, state.feetHeight - state.fallSpeed);
    if (state.feetHeight == *ground) state.fallSpeed = 0.0;
}
