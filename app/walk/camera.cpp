/*
 * Turns mouse drags into rates and applies them once per cycle, moving the eye only to points the
 * walk area allows. pressButton records where a drag starts and with which button, dragTo derives
 * the rates from that origin, and advanceCamera applies them each cycle until a release zeroes
 * them. Functions given a state or an area work on that alone; the rest use the program's own
 * camera and walkArea.
 */
#include "app/walk/camera.h"

#include <cmath>

namespace {

constexpr int kGlutLeftButton = 0;
constexpr int kGlutDown = 0;
constexpr int kGlutUp = 1;
constexpr double kYawPerPixel = 0.001;
constexpr double kSpeedPerPixel = 0.02;
constexpr double kTiltPerPixel = 0.06;

}  // namespace

CameraState camera;
WalkArea walkArea;

void initCamera() {
    camera.eyeX = 10.0;
    camera.eyeZ = 10.0;
    camera.yaw = -0.5;
    camera.targetHeight = -30.0;
    camera.forwardSpeed = 0.0;
    camera.yawRate = 0.0;
    camera.heightRate = 0.0;
    camera.leftDrag = true;
}

void setWalkRadius(double radius) { walkArea.walkRadius = radius; }

void addObstacle(double x1, double z1, double x2, double z2) { addObstacle(walkArea, x1, z1, x2, z2); }

// The corners may come in either order; they are sorted here because isWalkable compares against
// min and max. The new obstacle takes ownership of the old list and becomes its head.
void addObstacle(WalkArea& area, double x1, double z1, double x2, double z2) {
    auto obstacle = std::make_unique<Obstacle>();
    obstacle->minX = x1 <= x2 ? x1 : x2;
    obstacle->maxX = x1 <= x2 ? x2 : x1;
    obstacle->minZ = z1 <= z2 ? z1 : z2;
    obstacle->maxZ = z1 <= z2 ? z2 : z1;
    obstacle->next = std::move(area.obstacles);
    area.obstacles = std::move(obstacle);
}

bool isWalkable(const WalkArea& area, double x, double z) {
    // Keeps the eye one unit inside the circle: a radius of 120 lets it reach 119 from the origin.
    const double r = area.walkRadius - 1.0;
    if (r * r < x * x + z * z) return false;
    for (const Obstacle* o = area.obstacles.get(); o != nullptr; o = o->next.get()) {
        // The comparisons are strict, so an obstacle's edge is walkable and one without width
        // blocks nothing.
        if (o->minX < x && x < o->maxX && o->minZ < z && z < o->maxZ) return false;
    }
    return true;
}

bool isWalkable(double x, double z) { return isWalkable(walkArea, x, z); }

void pressButton(CameraState& state, int button, int buttonState, int x, int y) {
    if (buttonState == kGlutDown) {
        state.dragOriginX = x;
        state.dragOriginY = y;
        state.leftDrag = button == kGlutLeftButton;
    } else if (buttonState == kGlutUp) {
        state.forwardSpeed = 0.0;
        state.yawRate = 0.0;
        state.heightRate = 0.0;
    }
}

// Rates follow the whole distance from the drag origin, not the last movement, so a mouse held
// still keeps the eye moving. Dragging 25 pixels up with the left button gives a forward speed of
// 0.5.
void dragTo(CameraState& state, int x, int y) {
    state.yawRate = static_cast<double>(x - state.dragOriginX) * kYawPerPixel;
    if (state.leftDrag) {
        state.heightRate = 0.0;
        state.forwardSpeed = static_cast<double>(state.dragOriginY - y) * kSpeedPerPixel;
    } else {
        state.forwardSpeed = 0.0;
        state.heightRate = static_cast<double>(state.dragOriginY - y) * kTiltPerPixel;
    }
}

GroundPoint proposedStep(const CameraState& state) {
    return {state.eyeX + std::sin(state.yaw) * state.forwardSpeed, state.eyeZ - std::cos(state.yaw) * state.forwardSpeed};
}

void turnAndTilt(CameraState& state) {
    state.yaw += state.yawRate;
    state.targetHeight += state.heightRate;
}

void advanceCamera(CameraState& state, const WalkArea& area) {
    // The move uses the yaw from before this cycle's turn.
    const GroundPoint to = proposedStep(state);
    turnAndTilt(state);
    if (isWalkable(area, to.x, to.z)) {
        state.eyeX = to.x;
        state.eyeZ = to.z;
    } else {
        // A blocked step is dropped whole, with no slide along the obstacle, though the turn has
        // already been applied.
        state.forwardSpeed = 0.0;
    }
}
