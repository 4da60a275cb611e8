// Framing and scale of opened models: boxes of several shapes, each at three
// sizes, projected here the way gluLookAt and gluPerspective do it.
#include "app/opened/framing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "app/walk/walker.h"

namespace {

using opened::Bounds;

struct Vec {
    double x, y, z;
};
Vec sub(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
Vec unit(Vec a) {
    const double n = std::sqrt(dot(a, a));
    return {a.x / n, a.y / n, a.z / n};
}

// A point as a 45 degree view with the given aspect shows it: x and y from
// -1 to 1 across the window, and its depth in front of the eye.
struct Projected {
    double x, y, depth;
};
Projected project(const opened::LookAt& v, double aspect, Vec p) {
    const Vec eye{v.eyeX, v.eyeY, v.eyeZ};
    const Vec f = unit(sub({v.centreX, v.centreY, v.centreZ}, eye));
    const Vec s = unit(cross(f, {v.upX, v.upY, v.upZ}));
    const Vec u = cross(s, f);
    const Vec d = sub(p, eye);
    const double depth = dot(f, d);
    const double focal = 1.0 / std::tan(22.5 * std::numbers::pi / 180.0);
    return {focal / aspect * dot(s, d) / depth, focal * dot(u, d) / depth, depth};
}

struct Shape {
    const char* what;
    Bounds bounds;  // at size 10
};

// Model units from a shape's bounds at size 10, scaled by `size` / 10 and
// moved far from the origin, as exported models often are.
Bounds at(const Bounds& b, double size) {
    const double k = size / 10.0, off = 3.0 * size;
    return {b.minX * k + off, b.maxX * k + off, b.minY * k - off, b.maxY * k - off, b.minZ * k + off, b.maxZ * k + off};
}

const std::vector<Shape> kShapes = {
    {"cube", {-5, 5, 0, 10, -5, 5}},
    {"house, door side towards the eye", {-7.3, 7.3, 0, 9.3, -7.3, 7.3}},
    {"flat terrain", {-5, 5, 0, 0.3, -5, 5}},
    {"tower", {-0.5, 0.5, 0, 10, -0.5, 0.5}},
    {"rod along x", {-5, 5, 0, 0.2, -0.1, 0.1}},
    {"rod along z", {-0.1, 0.1, 0, 0.2, -5, 5}},
    {"hanging below its origin", {-5, 5, -10, -2, -3, 3}},
};

// The look of the camera put where `view` starts it.
opened::LookAt startLook(const opened::StartView& view, const SolidBody& body, const opened::Scale& scale) {
    CameraState camera;
    camera.eyeX = view.eyeX;
    camera.eyeZ = view.eyeZ;
    camera.feetHeight = view.feetHeight;
    camera.yaw = view.yaw;
    camera.targetHeight = view.targetHeight;
    return opened::lookAtFor(camera, body, scale);
}

// The far plane reaches every corner of `walk` from anywhere in the walk
// circle, the eye standing on the top or where the start put it.
void expectFarPlaneCovers(const opened::StartView& view, const Bounds& walk, double startEye) {
    const double top = std::max(walk.maxY + SolidBody{}.eye, startEye);
    for (const double x : {walk.minX, walk.maxX})
        for (const double y : {walk.minY, walk.maxY})
            for (const double z : {walk.minZ, walk.maxZ})
                EXPECT_LT(std::hypot(std::hypot(x, z) + view.walkRadius, top - y), view.farPlane);
}

// The walk circle holds every corner of `walk`, the floor the circle.
void expectWalkCircleHolds(const opened::StartView& view, const Bounds& walk) {
    for (const double x : {walk.minX, walk.maxX})
        for (const double z : {walk.minZ, walk.maxZ}) EXPECT_LT(std::hypot(x, z), view.walkRadius - 1.0);
    EXPECT_GT(view.floorHalf, view.walkRadius);
}

TEST(FramingTest, WholeBoxInViewFillingAThirdAndWalkableRoundAtEverySize) {
    const SolidBody body;
    for (const Shape& shape : kShapes) {
        for (const double size : {0.01, 10.0, 100000.0}) {
            SCOPED_TRACE(std::string(shape.what) + " at size " + std::to_string(size));
            const Bounds model = at(shape.bounds, size);
            const opened::Scale scale = opened::scaleFor(model);
            const Bounds walk = scale.toWalkUnits(model);
            const opened::StartView view = opened::startViewFor(walk, body);
            const opened::LookAt look = startLook(view, body, scale);
            const double near = solidNearPlane(body.radius) * scale.unit, far = view.farPlane * scale.unit;
            double minX = 1, maxX = -1, minY = 1, maxY = -1;
            for (const double x : {model.minX, model.maxX}) {
                for (const double y : {model.minY, model.maxY}) {
                    for (const double z : {model.minZ, model.maxZ}) {
                        const Projected p = project(look, 640.0 / 480.0, {x, y, z});
                        EXPECT_GT(p.depth, near);
                        EXPECT_LT(p.depth, far);
                        EXPECT_LE(std::abs(p.x), 1.0);
                        EXPECT_LE(std::abs(p.y), 1.0);
                        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
                        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
                    }
                }
            }
            EXPECT_TRUE(maxX - minX >= 2.0 / 3.0 || maxY - minY >= 2.0 / 3.0)
                << "fills " << (maxX - minX) / 2 << " of the width, " << (maxY - minY) / 2 << " of the height";
            // The eye stands outside the x-z box, more than its radius away,
            // inside the walk circle; the circle holds the whole box.
            const bool outside = view.eyeX < walk.minX - body.radius || view.eyeX > walk.maxX + body.radius ||
                                 view.eyeZ < walk.minZ - body.radius || view.eyeZ > walk.maxZ + body.radius;
            EXPECT_TRUE(outside);
            WalkArea area;
            area.walkRadius = view.walkRadius;
            EXPECT_TRUE(isWalkable(area, view.eyeX, view.eyeZ));
            expectWalkCircleHolds(view, walk);
            expectFarPlaneCovers(view, walk, view.feetHeight + body.eye);
        }
    }
}

TEST(FramingTest, TheSameModelAtAnySizeHasTheSameWalk) {
    const SolidBody body;
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.what);
        const opened::Scale reference = opened::scaleFor(at(shape.bounds, 10.0));
        const Bounds walk = reference.toWalkUnits(at(shape.bounds, 10.0));
        const opened::StartView start = opened::startViewFor(walk, body);
        for (const double size : {0.01, 100000.0}) {
            const opened::Scale scale = opened::scaleFor(at(shape.bounds, size));
            EXPECT_NEAR(scale.unit / reference.unit, size / 10.0, 1e-9 * size / 10.0);
            const Bounds other = scale.toWalkUnits(at(shape.bounds, size));
            const opened::StartView view = opened::startViewFor(other, body);
            EXPECT_NEAR(view.eyeX, start.eyeX, 1e-6);
            EXPECT_NEAR(view.eyeZ, start.eyeZ, 1e-6);
            EXPECT_NEAR(view.targetHeight, start.targetHeight, 1e-6);
            EXPECT_NEAR(view.walkRadius, start.walkRadius, 1e-6);
        }
        // In walk units the largest extent is kReferenceSize, the lowest
        // point at 0 and the x-z box round the origin.
        const double extent = std::max({walk.maxX - walk.minX, walk.maxY - walk.minY, walk.maxZ - walk.minZ});
        EXPECT_NEAR(extent, opened::kReferenceSize, 1e-9);
        EXPECT_NEAR(walk.minY, 0.0, 1e-9);
        EXPECT_NEAR(walk.minX + walk.maxX, 0.0, 1e-9);
        EXPECT_NEAR(walk.minZ + walk.maxZ, 0.0, 1e-9);
    }
}

// A model re-saved larger while the viewer runs keeps its scale and the
// eye stays, but the walk circle, the floor and the far plane take in the
// whole of it, however much it grew; grown back small, it keeps them.
TEST(FramingTest, AGrownModelIsWalkedAndSeenWhole) {
    const SolidBody body;
    const Bounds first{0, 4, 0, 2, 0, 4};  // 4 units wide
    const opened::Scale scale = opened::scaleFor(first);
    const opened::StartView start = opened::startViewFor(scale.toWalkUnits(first), body);
    for (const double growth : {2.5, 100.0, 1e6}) {
        SCOPED_TRACE(growth);
        const Bounds grown{0, 4 * growth, 0, 2 * growth, 0, 4 * growth};
        const Bounds walk = scale.toWalkUnits(grown);
        const opened::StartView kept = opened::keptWalk(start, opened::startViewFor(walk, body));
        expectWalkCircleHolds(kept, walk);
        expectFarPlaneCovers(kept, walk, start.feetHeight + body.eye);
        WalkArea area;
        area.walkRadius = kept.walkRadius;
        EXPECT_TRUE(isWalkable(area, start.eyeX, start.eyeZ));
        const opened::StartView back = opened::keptWalk(kept, start);
        EXPECT_EQ(back.walkRadius, kept.walkRadius);
        EXPECT_EQ(back.farPlane, kept.farPlane);
    }
}

// The share of the window the top face of `walk` covers, seen from the
// start (x and y from -1 to 1: the window is 4 square units).
double topShare(const Bounds& walk, const SolidBody& body) {
    const opened::StartView view = opened::startViewFor(walk, body);
    const opened::LookAt look = startLook(view, body, opened::Scale{});
    const Vec corners[] = {{walk.minX, walk.maxY, walk.minZ}, {walk.maxX, walk.maxY, walk.minZ},
                           {walk.maxX, walk.maxY, walk.maxZ}, {walk.minX, walk.maxY, walk.maxZ}};
    double twice = 0.0;
    for (int i = 0; i < 4; ++i) {
        const Projected a = project(look, 640.0 / 480.0, corners[i]), b = project(look, 640.0 / 480.0, corners[(i + 1) % 4]);
        twice += a.x * b.y - b.x * a.y;
    }
    return std::abs(twice) / 2 / 4;
}

TEST(FramingTest, AFlatModelIsSeenFromAboveAndANearlyFlatOneWithoutAJump) {
    const SolidBody body;
    // A 50 by 50 square (a floor plan, a terrain without height) in walk
    // units: in view whole (the first test's shapes include flat ones) and
    // covering a good part of the window, not a band at the horizon.
    const Bounds square{-10, 10, 0, 0, -10, 10};
    EXPECT_GT(topShare(square, body), 0.2);  // 0.22 (0.02 at body height)
    const opened::StartView flat = opened::startViewFor(square, body);
    EXPECT_GT(flat.feetHeight, 0.0);
    // Models of growing height, from flat to a cube: the look down eases
    // from kFlatAngle to none, never by a jump, and stands on the floor
    // from kSolid on.
    double lastAngle = opened::kFlatAngle;
    for (double height = 0.0; height <= 20.0; height += 0.05) {
        SCOPED_TRACE(height);
        const double angle = opened::lookDownFor(height, 20.0) * 180.0 / std::numbers::pi;
        EXPECT_LE(angle, lastAngle);
        EXPECT_LT(lastAngle - angle, 1.0);
        lastAngle = angle;
        const opened::StartView view = opened::startViewFor({-10, 10, 0, height, -10, 10}, body);
        if (height <= 20.0 * opened::kFlat) {
            EXPECT_DOUBLE_EQ(angle, opened::kFlatAngle);
        }
        if (height >= 20.0 * opened::kSolid) {
            EXPECT_EQ(view.feetHeight, 0.0);
        }
    }
    EXPECT_EQ(opened::lookDownFor(0.0, 0.0), 0.0);  // a point, a rod upright: no width to see from above
}

TEST(FramingTest, BoundsWithoutASizeKeepUnitOne) {
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    const double big = std::numeric_limits<double>::max();
    struct Case {
        const char* what;
        Bounds bounds;
        double originX;
    };
    const std::vector<Case> cases = {
        {"nothing loaded (the loader's empty box)", {1e30, -1e30, 1e30, -1e30, 1e30, -1e30}, 0.0},
        {"one point", {4, 4, 2, 2, 4, 4}, 4.0},
        {"not finite", {0, inf, 0, 1, 0, 1}, 0.0},
        {"NaN", {nan, 1, 0, 1, 0, 1}, 0.0},
        {"wider than a double holds", {-big, big, 0, 1, 0, 1}, 0.0},
        {"below the smallest normal size", {0, 1e-310, 0, 0, 0, 0}, 5e-311},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const opened::Scale scale = opened::scaleFor(c.bounds);
        EXPECT_EQ(scale.unit, 1.0);
        EXPECT_DOUBLE_EQ(scale.originX, c.originX);
        // A start view for them still has a finite eye and a walk circle.
        const opened::StartView view = opened::startViewFor(scale.toWalkUnits(c.bounds), SolidBody{});
        EXPECT_TRUE(std::isfinite(view.eyeX) && std::isfinite(view.eyeZ) && std::isfinite(view.farPlane));
        EXPECT_GT(view.walkRadius, std::hypot(view.eyeX, view.eyeZ));
    }
}

TEST(FramingTest, JoinedBoundsHoldBothAndPassOverInvalidOnes) {
    const Bounds a{0, 1, 0, 1, 0, 1}, b{-2, 0.5, 3, 4, 0.5, 9}, none{1, 0, 1, 0, 1, 0};
    const Bounds j = a.joined(b);
    const std::vector<double> got{j.minX, j.maxX, j.minY, j.maxY, j.minZ, j.maxZ};
    EXPECT_EQ(got, (std::vector<double>{-2, 1, 0, 4, 0, 9}));
    EXPECT_EQ(a.joined(none).maxZ, 1);
    EXPECT_EQ(none.joined(b).minX, -2);
    EXPECT_FALSE(none.joined(none).valid());
}

TEST(FramingTest, LookAtTurnsWalkUnitsIntoModelUnits) {
    CameraState camera;
    camera.eyeX = 2;
    camera.eyeZ = -4;
    camera.feetHeight = 1;
    camera.yaw = std::numbers::pi / 2;
    camera.targetHeight = -10;
    const SolidBody body{3, 1, 0.75};
    const opened::Scale scale{100, 50, -20, 0.5};
    const opened::LookAt v = opened::lookAtFor(camera, body, scale);
    EXPECT_DOUBLE_EQ(v.eyeX, 101);
    EXPECT_DOUBLE_EQ(v.eyeY, 52);  // feet 1 + eye 3, halved, over the origin's 50
    EXPECT_DOUBLE_EQ(v.eyeZ, -22);
    EXPECT_DOUBLE_EQ(v.centreX, 151);  // 100 walk units ahead along +x
    EXPECT_DOUBLE_EQ(v.centreY, 47);
    EXPECT_NEAR(v.centreZ, -22, 1e-12);
    EXPECT_EQ(v.upY, 1.0);
}

}  // namespace
