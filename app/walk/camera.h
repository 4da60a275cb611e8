// The first-person camera: a mouse joystick sets rates, the idle step applies
// them once per cycle and keeps the eye inside the walk area. The maths is
// plain functions on CameraState and WalkArea; the GLUT handlers forward.
#pragma once

#include <memory>

struct CameraState {
    double eyeX = 0.0;
    double eyeZ = 0.0;
    double yaw = 0.0;           // radians; the eye looks along (sin yaw, -cos yaw)
    double targetHeight = 0.0;  // look-at height 100 units ahead, relative to the eye
    double forwardSpeed = 0.0;  // per idle cycle
    double yawRate = 0.0;       // per idle cycle
    double heightRate = 0.0;    // per idle cycle
    // With solid models (app/walk/walker.h): the height the feet stand at, and the
    // speed of a fall under way (per idle cycle, downwards). Otherwise 0.
    double feetHeight = 0.0;
    double fallSpeed = 0.0;
    int dragOriginX = 0;
    int dragOriginY = 0;
    bool leftDrag = false;
};

// An axis-aligned rectangle of the ground the eye may not enter.
struct Obstacle {
    std::unique_ptr<Obstacle> next;  // registered before this one
    double minX = 0.0;
    double minZ = 0.0;
    double maxX = 0.0;
    double maxZ = 0.0;
};

struct WalkArea {
    double walkRadius = 0.0;
    std::unique_ptr<Obstacle> obstacles;  // newest first

    // A scene file may bring a long list: it is unlinked one obstacle at a
    // time, never by a recursion as deep as the list is long.
    WalkArea() = default;
    WalkArea(WalkArea&&) = default;
    WalkArea& operator=(WalkArea&& other) noexcept {
        clearObstacles();
        walkRadius = other.walkRadius;
        obstacles = std::move(other.obstacles);
        return *this;
    }
    ~WalkArea() { clearObstacles(); }
    void clearObstacles() {
        while (obstacles) obstacles = std::move(obstacles->next);
    }
};

extern CameraState camera;
extern WalkArea walkArea;

void initCamera();
void setWalkRadius(double radius);
void addObstacle(double x1, double z1, double x2, double z2);
bool isWalkable(double x, double z);

void addObstacle(WalkArea& area, double x1, double z1, double x2, double z2);

// Pure steps, on explicit state.
// Where this cycle's forward speed would take the eye, along the yaw from
// before this cycle's turn.
struct GroundPoint {
    double x = 0.0;
    double z = 0.0;
};
GroundPoint proposedStep(const CameraState& state);
// This cycle's turn and change of look-up height.
void turnAndTilt(CameraState& state);
void pressButton(CameraState& state, int button, int buttonState, int x, int y);
void dragTo(CameraState& state, int x, int y);
void advanceCamera(CameraState& state, const WalkArea& area);
bool isWalkable(const WalkArea& area, double x, double z);
