// The walk over solid models: the idle step of the camera when the scene file
// says `solid`. Like advanceCamera, a plain function on explicit state; the
// camera's feetHeight and fallSpeed carry the height between cycles.
#pragma once

#include "app/walk/camera.h"
#include "app/walk/solid_world.h"

// Downward acceleration of a fall, in units per idle cycle per cycle: a drop
// of 3 takes 11 cycles, a fall one sees rather than a cut.
inline constexpr double kFallAcceleration = 0.05;
// The fastest fall, units per cycle, so that no fall skips a floor's test
// through sheer speed and a fall into a deep scene still ends.
inline constexpr double kMaxFallSpeed = 5.0;

// One idle cycle: the proposed step (sin and cos of yaw times forwardSpeed),
// swept in short pieces from where the eye is to where it would go. Along
// the way the feet follow the highest surface at most `step` above them
// (and drop onto one at most `step` below); the step is refused (the eye
// stays, forwardSpeed becomes 0) when a piece has no surface under it at
// all, when the body would come anywhere on the way closer than `radius`
// to a face it was not that close to (so it never passes through one), when
// it would end nearer a face it was already that close to, or when the end
// is outside the walk area. Then, over an edge, the feet fall towards the
// surface below, faster each cycle.
void advanceWalker(CameraState& state, const WalkArea& area, const SolidWorld& world, const SolidBody& body);

// The feet on the highest surface at (eyeX, eyeZ), at any height; no fall
// under way. Returns false, leaving the feet where they are, when there is
// no surface there.
bool standOnGround(CameraState& state, const SolidWorld& world);

// The near plane of the projection while solid is on: 0.4 of the radius, at
// most 0.3. Its corners then lie within 0.6 of the radius from the eye for a
// 45 degree view on any screen up to 21:9 (1.45 times the plane's distance),
// so a wall the body keeps away is never cut open; 0.3 instead of the
// usual 1 loses little depth precision (an interval of about 0.005 at 150,
// the walk circle's edge, against 0.0013). Never nearer than 0.05.
double solidNearPlane(double radius);
// The projection's near plane for a walk: 1 without solid models (`body`
// null), solidNearPlane of the body's radius with them.
double nearPlaneFor(const SolidBody* body);
