// Models opened by path are walked in walk units: their combined bounds'
// largest extent is kReferenceSize of them, the floor (their lowest point)
// is at height 0 and the middle of their x-z box at the origin. The camera,
// the walk circle and the solid world all live in walk units, so the body
// (eye height, step, radius), the drag speeds, the fall and the near plane
// are those of a scene file's `solid` defaults whatever the models' own
// units; only the view handed to GL is turned back into model units.
// No GL.
#pragma once

#include "app/walk/body.h"
#include "app/walk/camera.h"

namespace opened {

// The largest extent of the opened models, in walk units. With the body's
// defaults (eye 3, step 1, radius 0.75) a house 20 wide gets a body of
// those sizes; the hills example's house (14.6 wide, its door 2 wide and 4
// high) gets eye 2.2, step 0.73, radius 0.55, and walks in by its door.
inline constexpr double kReferenceSize = 20.0;

struct Bounds {
    double minX = 0.0, maxX = 0.0, minY = 0.0, maxY = 0.0, minZ = 0.0, maxZ = 0.0;
    // Whether it holds at least one point, all of it finite.
    bool valid() const;
    // The smallest box holding both; an invalid one adds nothing.
    Bounds joined(const Bounds& other) const;
};

// Model units = origin + unit * walk units.
struct Scale {
    double originX = 0.0, originY = 0.0, originZ = 0.0;
    double unit = 1.0;

    double worldX(double x) const { return originX + unit * x; }
    double worldY(double y) const { return originY + unit * y; }
    double worldZ(double z) const { return originZ + unit * z; }
    Bounds toWalkUnits(const Bounds& model) const;
};

// The scale for models whose combined bounds are `bounds`. Bounds that are
// invalid, a single point, or too large or small for a double to hold their
// extent give unit 1 (around their middle when it is finite).
Scale scaleFor(const Bounds& bounds);

// Where the eye starts and the walk it gets, in walk units.
struct StartView {
    double eyeX = 0.0, eyeZ = 0.0;
    double feetHeight = 0.0;    // above the floor: 0 but for flat models
    double yaw = 0.0;           // as CameraState's
    double targetHeight = 0.0;  // as CameraState's: the look-at height 100 ahead, from the eye
    double walkRadius = 0.0;    // round the origin
    double floorHalf = 0.0;     // the floor square's half side, beyond the walk circle
    double farPlane = 0.0;      // reaches every model point from anywhere in the walk circle
};

// How far above the horizontal the start looks down at models whose
// height is `height` against the larger of their x and z extents: up to
// kFlatAngle for flat ones (a floor plan, a terrain without height: height
// at most kFlat of their width), none from kSolid on, and a smooth ramp in
// between so that a model a little flatter is never framed by a jump.
inline constexpr double kFlat = 0.1;
inline constexpr double kSolid = 0.4;
inline constexpr double kFlatAngle = 45.0;  // degrees
double lookDownFor(double height, double width);

// The eye outside the models' x-z box, looking at the middle of
// `walkBounds` (in walk units) from the front right (yaw -0.5, as the
// classic start), as near as it can be with every corner of the box within
// 0.9 of the half-angles of a 45 degree view on a window at least as wide
// as it is high. It stands `body.eye` above the floor and rises as it
// stands back by the slope of lookDownFor, so a flat model is seen from
// above; its feet then stand above the floor until the first step lets them
// down. The walk circle holds the box and the start with kReferenceSize to
// spare. Bounds of any size, as large as a double's floats hold, are framed
// as they are: a model grown many times over since its scale was taken
// too.
StartView startViewFor(const Bounds& walkBounds, const SolidBody& body);

// The walk once the models changed while the viewer runs, the eye kept
// where it is: the walk circle and the floor as the models are `now` but
// never smaller than `before` (the eye is never left outside them), the far
// plane likewise.
StartView keptWalk(const StartView& before, const StartView& now);

// gluLookAt's nine numbers for the camera (walk units) in model units: the
// eye `body.eye` above the feet, looking 100 walk units ahead.
struct LookAt {
    double eyeX, eyeY, eyeZ, centreX, centreY, centreZ, upX, upY, upZ;
};
LookAt lookAtFor(const CameraState& camera, const SolidBody& body, const Scale& scale);

}  // namespace opened
