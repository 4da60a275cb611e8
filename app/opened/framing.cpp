#include "app/opened/framing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace opened {

namespace {

constexpr double kStartYaw = -0.5;
constexpr double kViewShare = 0.9;  // of the half-angle a corner may use
constexpr double kHalfAngle = 22.5 * std::numbers::pi / 180.0;
constexpr double kGrowth = 1.05;    // of the eye's distance between tries
constexpr int kMostTries = 400;     // 1.05^400: any box fits long before
constexpr double kLookAhead = 100.0;  // CameraState's targetHeight is for this far ahead
// The largest coordinate framed as it is, in walk units: 10^30 models at
// kReferenceSize, and far below a float's 3.4 x 10^38.
constexpr double kLargestWalk = 1e30 * kReferenceSize;

bool finite(const Bounds& b) {
    return std::isfinite(b.minX) && std::isfinite(b.maxX) && std::isfinite(b.minY) && std::isfinite(b.maxY) &&
           std::isfinite(b.minZ) && std::isfinite(b.maxZ);
}

// Whether every corner of `b` is in view of an eye at (x, y, z) looking at
// (cx, cy, cz), and in front of it by more than `near`.
bool inView(const Bounds& b, double x, double y, double z, double cx, double cy, double cz, double near) {
    double fx = cx - x, fy = cy - y, fz = cz - z;
    const double fl = std::sqrt(fx * fx + fy * fy + fz * fz);
    if (!(fl > 0.0)) return false;
    fx /= fl, fy /= fl, fz /= fl;
    // side = f x up, up' = side x f (as gluLookAt)
    double sx = -fz, sz = fx;
    const double sl = std::hypot(sx, sz);
    if (!(sl > 0.0)) return false;
    sx /= sl, sz /= sl;
    const double ux = -sz * fy, uy = sz * fx - sx * fz, uz = sx * fy;
    const double limit = std::tan(kHalfAngle) * kViewShare;
    for (const double px : {b.minX, b.maxX}) {
        for (const double py : {b.minY, b.maxY}) {
            for (const double pz : {b.minZ, b.maxZ}) {
                const double dx = px - x, dy = py - y, dz = pz - z;
                const double depth = dx * fx + dy * fy + dz * fz;
                if (!(depth > near)) return false;
                const double across = dx * sx + dz * sz;
                const double up = dx * ux + dy * uy + dz * uz;
                if (std::abs(across) > limit * depth || std::abs(up) > limit * depth) return false;
            }
        }
    }
    return true;
}

}  // namespace

bool Bounds::valid() const { return finite(*this) && minX <= maxX && minY <= maxY && minZ <= maxZ; }

Bounds Bounds::joined(const Bounds& other) const {
    if (!other.valid()) return *this;
    if (!valid()) return other;
    return {std::min(minX, other.minX), std::max(maxX, other.maxX), std::min(minY, other.minY),
            std::max(maxY, other.maxY), std::min(minZ, other.minZ), std::max(maxZ, other.maxZ)};
}

Bounds Scale::toWalkUnits(const Bounds& m) const {
    return {(m.minX - originX) / unit, (m.maxX - originX) / unit, (m.minY - originY) / unit,
            (m.maxY - originY) / unit, (m.minZ - originZ) / unit, (m.maxZ - originZ) / unit};
}

Scale scaleFor(const Bounds& b) {
    Scale scale;
    if (!b.valid()) return scale;
    scale.originX = b.minX / 2 + b.maxX / 2;  // halves first: no overflow near the largest double
    scale.originY = b.minY;
    scale.originZ = b.minZ / 2 + b.maxZ / 2;
    const double extent = std::max({b.maxX - b.minX, b.maxY - b.minY, b.maxZ - b.minZ});
    const double unit = extent / kReferenceSize;
    if (std::isfinite(extent) && unit > 0.0 && std::isnormal(unit)) scale.unit = unit;
    return scale;
}

double lookDownFor(double height, double width) {
    if (!(width > 0.0) || !(height >= 0.0)) return 0.0;
    const double t = std::clamp((kSolid - height / width) / (kSolid - kFlat), 0.0, 1.0);
    return kFlatAngle * std::numbers::pi / 180.0 * t * t * (3.0 - 2.0 * t);  // smoothstep
}

StartView startViewFor(const Bounds& walkBounds, const SolidBody& body) {
    // Bounds a scale could not bring to kReferenceSize (none loaded, or
    // wider than a double measures) get the box a model of that size has.
    // Any other size is framed as it is: the largest a float (the floor's,
    // the solid world's) holds with room to spare.
    const bool sane = walkBounds.valid() &&
                      std::max({std::abs(walkBounds.minX), std::abs(walkBounds.maxX), std::abs(walkBounds.minY),
                                std::abs(walkBounds.maxY), std::abs(walkBounds.minZ), std::abs(walkBounds.maxZ)}) <=
                          kLargestWalk;
    const Bounds b = sane ? walkBounds : Bounds{-10, 10, 0, 10, -10, 10};
    StartView view;
    view.yaw = kStartYaw;
    const double dirX = std::sin(kStartYaw), dirZ = -std::cos(kStartYaw);  // the way the eye looks
    const double cx = b.minX / 2 + b.maxX / 2, cz = b.minZ / 2 + b.maxZ / 2, cy = b.minY / 2 + b.maxY / 2;
    // Out of the x-z box by more than the body's radius along the way back:
    // the eye then stands on the floor, or above it.
    const double halfX = (b.maxX - b.minX) / 2, halfZ = (b.maxZ - b.minZ) / 2;
    const double leave = std::min(halfX / std::abs(dirX), halfZ / std::abs(dirZ)) + 2.0 * body.radius + 1.0;
    const double near = 0.4 * body.radius;
    const double rise = std::tan(lookDownFor(b.maxY - b.minY, 2.0 * std::max(halfX, halfZ)));
    double distance = leave;
    for (int i = 0; i < kMostTries; ++i) {
        const double x = cx - dirX * distance, z = cz - dirZ * distance;
        if (inView(b, x, body.eye + rise * distance, z, cx, cy, cz, near)) break;
        distance *= kGrowth;
    }
    view.eyeX = cx - dirX * distance;
    view.eyeZ = cz - dirZ * distance;
    view.feetHeight = rise * distance;
    const double eyeY = view.feetHeight + body.eye;
    view.targetHeight = kLookAhead * (cy - eyeY) / distance;
    double boxRadius = 0.0;
    for (const double x : {b.minX, b.maxX})
        for (const double z : {b.minZ, b.maxZ}) boxRadius = std::max(boxRadius, std::hypot(x, z));
    view.walkRadius = std::max(boxRadius, std::hypot(view.eyeX, view.eyeZ)) + kReferenceSize;
    view.floorHalf = view.walkRadius + kReferenceSize / 2;
    // From one side of the circle to the other, and from the floor to an eye
    // standing on the highest point or at the start.
    const double height = std::max({b.maxY + body.eye, eyeY, body.eye}) - std::min(b.minY, 0.0) + body.radius;
    view.farPlane = std::hypot(2.0 * view.walkRadius, height) + kReferenceSize;
    return view;
}

StartView keptWalk(const StartView& before, const StartView& now) {
    StartView kept = before;
    if (now.walkRadius > before.walkRadius) {
        kept.walkRadius = now.walkRadius;
        kept.floorHalf = now.floorHalf;
    }
    kept.farPlane = std::max(before.farPlane, now.farPlane);
    return kept;
}

LookAt lookAtFor(const CameraState& camera, const SolidBody& body, const Scale& scale) {
    const double eyeY = camera.feetHeight + body.eye;
    const double x = scale.worldX(camera.eyeX), y = scale.worldY(eyeY), z = scale.worldZ(camera.eyeZ);
    return {x,
            y,
            z,
            x + scale.unit * kLookAhead * std::sin(camera.yaw),
            y + scale.unit * camera.targetHeight,
            z - scale.unit * kLookAhead * std::cos(camera.yaw),
            0.0,
            1.0,
            0.0};
}

}  // namespace opened
