// The camera's joystick drags, idle step and walk area, and the car's keys
// and per-frame step: plain state, no window and no GL context.
#include <gtest/gtest.h>

#include <GL/glut.h>  // button, state and key numbers only

#include <cmath>
#include <numbers>
#include <vector>

#include "app/walk/camera.h"
#include "app/walk/vehicle.h"

namespace {

constexpr double kPi = std::numbers::pi;

// The walk area of the program: radius 150 and the three tanks' rectangles.
WalkArea programWalkArea() {
    walkArea = WalkArea{};
    setWalkRadius(150.0);
    addObstacle(-30.0, -40.0, -10.0, -20.0);
    addObstacle(-30.0, 0.0, -10.0, 20.0);
    addObstacle(20.0, 0.0, 40.0, 20.0);
    return std::move(walkArea);
}

WalkArea openArea(double radius) {
    WalkArea area;
    area.walkRadius = radius;
    return area;
}

WalkArea areaWithObstacle(double x1, double z1, double x2, double z2) {
    walkArea = WalkArea{};
    setWalkRadius(150.0);
    addObstacle(x1, z1, x2, z2);
    return std::move(walkArea);
}

CameraState cameraAt(double x, double z, double yaw, double forward) {
    CameraState s;
    s.eyeX = x;
    s.eyeZ = z;
    s.yaw = yaw;
    s.forwardSpeed = forward;
    return s;
}

bool strictlyInside(const Obstacle& o, double x, double z) {
    return o.minX < x && x < o.maxX && o.minZ < z && z < o.maxZ;
}

// ---------------------------------------------------------------- drags

struct DragCase {
    const char* name;
    int button;
    int pressX, pressY, dragX, dragY;
    double forward, yawRate, heightRate;
};

TEST(CameraDrag, RatesComeFromTheOffsetToThePressPoint) {
    const DragCase cases[] = {
        {"left, 50 px above: forward 1", GLUT_LEFT_BUTTON, 100, 100, 100, 50, 1.0, 0.0, 0.0},
        {"left, 50 px below: backwards", GLUT_LEFT_BUTTON, 100, 100, 100, 150, -1.0, 0.0, 0.0},
        {"left, 100 px right: turn 0.1", GLUT_LEFT_BUTTON, 100, 100, 200, 100, 0.0, 0.1, 0.0},
        {"left, up-left", GLUT_LEFT_BUTTON, 300, 200, 290, 180, 0.4, -0.01, 0.0},
        {"right, up-right: tilt, no walk", GLUT_RIGHT_BUTTON, 100, 100, 130, 80, 0.0, 0.03, 1.2},
        {"middle, down: tilt down", GLUT_MIDDLE_BUTTON, 10, 10, 10, 60, 0.0, 0.0, -3.0},
        {"right, back at the press point", GLUT_RIGHT_BUTTON, 50, 50, 50, 50, 0.0, 0.0, 0.0},
    };
    for (const DragCase& c : cases) {
        SCOPED_TRACE(c.name);
        CameraState s;
        s.forwardSpeed = 7.0;  // stale rates from an earlier drag are replaced
        s.heightRate = 7.0;
        pressButton(s, c.button, GLUT_DOWN, c.pressX, c.pressY);
        EXPECT_EQ(s.forwardSpeed, 7.0) << "a press leaves the rates alone";
        dragTo(s, c.dragX, c.dragY);
        EXPECT_DOUBLE_EQ(s.forwardSpeed, c.forward);
        EXPECT_DOUBLE_EQ(s.yawRate, c.yawRate);
        EXPECT_DOUBLE_EQ(s.heightRate, c.heightRate);
    }
}

TEST(CameraDrag, ReleaseOfAnyButtonStopsEverythingAndKeepsTheView) {
    for (int button : {GLUT_LEFT_BUTTON, GLUT_MIDDLE_BUTTON, GLUT_RIGHT_BUTTON}) {
        SCOPED_TRACE(button);
        CameraState s = cameraAt(3.0, 4.0, 0.7, 0.0);
        s.targetHeight = -12.0;
        s.forwardSpeed = 1.5;
        s.yawRate = 0.2;
        s.heightRate = -0.6;
        pressButton(s, button, GLUT_UP, 500, 500);
        EXPECT_EQ(s.forwardSpeed, 0.0);
        EXPECT_EQ(s.yawRate, 0.0);
        EXPECT_EQ(s.heightRate, 0.0);
        EXPECT_EQ(s.eyeX, 3.0);
        EXPECT_EQ(s.eyeZ, 4.0);
        EXPECT_EQ(s.yaw, 0.7);
        EXPECT_EQ(s.targetHeight, -12.0);

        const WalkArea area = openArea(150.0);
        for (int i = 0; i < 10; ++i) advanceCamera(s, area);
        EXPECT_EQ(s.eyeX, 3.0);
        EXPECT_EQ(s.eyeZ, 4.0);
        EXPECT_EQ(s.yaw, 0.7);
        EXPECT_EQ(s.targetHeight, -12.0);
    }
}

TEST(CameraDrag, SecondButtonRestartsTheDragFromItsOwnPressPoint) {
    CameraState s;
    pressButton(s, GLUT_LEFT_BUTTON, GLUT_DOWN, 100, 100);
    dragTo(s, 100, 50);
    ASSERT_DOUBLE_EQ(s.forwardSpeed, 1.0);

    // Right button joins while the left is held: a new drag in tilt mode.
    pressButton(s, GLUT_RIGHT_BUTTON, GLUT_DOWN, 300, 300);
    EXPECT_FALSE(s.leftDrag);
    dragTo(s, 310, 290);
    EXPECT_EQ(s.forwardSpeed, 0.0);
    EXPECT_DOUBLE_EQ(s.yawRate, 0.01);
    EXPECT_DOUBLE_EQ(s.heightRate, 0.6);

    // And back to walking from a third press point: the tilt is dropped.
    pressButton(s, GLUT_LEFT_BUTTON, GLUT_DOWN, 0, 0);
    EXPECT_TRUE(s.leftDrag);
    dragTo(s, 0, -10);
    EXPECT_DOUBLE_EQ(s.forwardSpeed, 0.2);
    EXPECT_EQ(s.heightRate, 0.0);

    // Releasing either one stops all motion.
    pressButton(s, GLUT_RIGHT_BUTTON, GLUT_UP, 0, -10);
    EXPECT_EQ(s.forwardSpeed, 0.0);
    EXPECT_EQ(s.yawRate, 0.0);
    EXPECT_EQ(s.heightRate, 0.0);
}

TEST(CameraDrag, InitialStateIsTheStartingView) {
    camera = CameraState{};
    camera.dragOriginX = 12;
    camera.dragOriginY = 34;
    camera.forwardSpeed = 5.0;
    initCamera();
    EXPECT_EQ(camera.eyeX, 10.0);
    EXPECT_EQ(camera.eyeZ, 10.0);
    EXPECT_EQ(camera.yaw, -0.5);
    EXPECT_EQ(camera.targetHeight, -30.0);
    EXPECT_EQ(camera.forwardSpeed, 0.0);
    EXPECT_EQ(camera.yawRate, 0.0);
    EXPECT_EQ(camera.heightRate, 0.0);
    EXPECT_TRUE(camera.leftDrag);
    EXPECT_EQ(camera.dragOriginX, 12) << "the drag origin is left alone";
    EXPECT_EQ(camera.dragOriginY, 34);
}

// ---------------------------------------------------------------- idle step

TEST(CameraStep, LeftDragFiftyPixelsUpWalksOneUnitPerCycleAlongTheView) {
    camera = CameraState{};
    initCamera();
    CameraState s = camera;
    pressButton(s, GLUT_LEFT_BUTTON, GLUT_DOWN, 320, 240);
    dragTo(s, 320, 190);
    const WalkArea area = programWalkArea();
    // From (10, 10) looking along (sin -0.5, -cos -0.5): towards -x and -z.
    const double dx = -0.479425538604203;
    const double dz = -0.8775825618903728;
    // The line meets the first tank's east side, x = -10, after 41.7 units.
    for (int n = 1; n <= 41; ++n) {
        advanceCamera(s, area);
        ASSERT_NEAR(s.eyeX, 10.0 + n * dx, 1e-9) << "cycle " << n;
        ASSERT_NEAR(s.eyeZ, 10.0 + n * dz, 1e-9) << "cycle " << n;
        ASSERT_DOUBLE_EQ(s.forwardSpeed, 1.0) << "cycle " << n;
    }
    EXPECT_EQ(s.yaw, -0.5);
    EXPECT_EQ(s.targetHeight, -30.0);
    const double x = s.eyeX;
    const double z = s.eyeZ;
    advanceCamera(s, area);
    EXPECT_EQ(s.eyeX, x);
    EXPECT_EQ(s.eyeZ, z);
    EXPECT_EQ(s.forwardSpeed, 0.0);

    // Turned round and back at the press point: the eye stays put.
    s.yaw = 2.6;
    dragTo(s, 320, 240);
    advanceCamera(s, area);
    EXPECT_EQ(s.eyeX, x);
    EXPECT_EQ(s.eyeZ, z);
    // 50 px up again walks away from the tank.
    dragTo(s, 320, 190);
    advanceCamera(s, area);
    EXPECT_NEAR(std::hypot(s.eyeX - x, s.eyeZ - z), 1.0, 1e-12);
}

TEST(CameraStep, MoveUsesTheYawFromBeforeThisCyclesTurn) {
    CameraState s = cameraAt(0.0, 0.0, 0.0, 1.0);
    s.yawRate = kPi / 2;  // a quarter turn per cycle, looking towards -z at first
    s.heightRate = 2.5;
    const WalkArea area = openArea(150.0);

    advanceCamera(s, area);  // moves towards -z, then turns to +x
    EXPECT_NEAR(s.eyeX, 0.0, 1e-12);
    EXPECT_NEAR(s.eyeZ, -1.0, 1e-12);
    EXPECT_DOUBLE_EQ(s.yaw, kPi / 2);
    EXPECT_DOUBLE_EQ(s.targetHeight, 2.5);

    advanceCamera(s, area);  // moves towards +x, then turns to +z
    EXPECT_NEAR(s.eyeX, 1.0, 1e-12);
    EXPECT_NEAR(s.eyeZ, -1.0, 1e-12);

    advanceCamera(s, area);  // moves towards +z
    EXPECT_NEAR(s.eyeX, 1.0, 1e-12);
    EXPECT_NEAR(s.eyeZ, 0.0, 1e-12);
    EXPECT_DOUBLE_EQ(s.targetHeight, 7.5);
}

TEST(CameraStep, RightOrMiddleDragTurnsAndTiltsWithoutMoving) {
    for (int button : {GLUT_RIGHT_BUTTON, GLUT_MIDDLE_BUTTON}) {
        SCOPED_TRACE(button);
        camera = CameraState{};
        initCamera();
        CameraState s = camera;
        const WalkArea area = programWalkArea();
        pressButton(s, button, GLUT_DOWN, 200, 200);
        dragTo(s, 250, 100);  // yaw 0.05 and tilt 6 per cycle
        for (int i = 0; i < 100; ++i) advanceCamera(s, area);
        EXPECT_EQ(s.eyeX, 10.0);
        EXPECT_EQ(s.eyeZ, 10.0);
        EXPECT_NEAR(s.yaw, -0.5 + 100 * 0.05, 1e-9);
        EXPECT_NEAR(s.targetHeight, -30.0 + 100 * 6.0, 1e-9);
    }
}

// Walks head-on at an obstacle along one axis until the eye is refused.
struct ApproachCase {
    const char* name;
    double startX, startZ, yaw, speed;
    double edge;  // the obstacle edge met, on the axis of travel
    bool alongX;  // travel along x (else along z)
};

TEST(CameraStep, WalkingIntoAnObstacleStopsAtTheLastWalkablePlaceOutside) {
    // The first tank's rectangle, x -30..-10, z -40..-20.
    const WalkArea area = areaWithObstacle(-10.0, -20.0, -30.0, -40.0);
    const Obstacle& tank = *area.obstacles;
    const ApproachCase cases[] = {
        {"from +z, whole steps land on the edge", -20.0, 0.0, 0.0, 1.0, -20.0, false},
        {"from +z, 0.7 steps stop short", -20.0, 0.0, 0.0, 0.7, -20.0, false},
        {"from -z", -20.0, -70.0, kPi, 0.9, -40.0, false},
        {"from -x", -60.0, -30.0, kPi / 2, 1.3, -30.0, true},
        {"from +x", 20.0, -31.0, -kPi / 2, 0.25, -10.0, true},
        {"backwards from +x", 15.0, -25.0, kPi / 2, -1.1, -10.0, true},
    };
    for (const ApproachCase& c : cases) {
        SCOPED_TRACE(c.name);
        CameraState s = cameraAt(c.startX, c.startZ, c.yaw, c.speed);
        int cycles = 0;
        while (s.forwardSpeed != 0.0 && cycles < 1000) {
            advanceCamera(s, area);
            ++cycles;
            ASSERT_FALSE(strictlyInside(tank, s.eyeX, s.eyeZ)) << "cycle " << cycles;
        }
        ASSERT_LT(cycles, 1000) << "never stopped";
        const double at = c.alongX ? s.eyeX : s.eyeZ;
        // Resting between the edge (inclusive) and one step short of it.
        EXPECT_LE(std::abs(at - c.edge), std::abs(c.speed) + 1e-9);
        const double side = c.alongX ? c.startX - c.edge : c.startZ - c.edge;
        EXPECT_GE((at - c.edge) * side, 0.0) << "crossed the edge";

        // Refused from now on without moving; the next drag event sets the
        // speed again, and the eye still cannot get in.
        const double x = s.eyeX;
        const double z = s.eyeZ;
        s.forwardSpeed = c.speed;
        advanceCamera(s, area);
        EXPECT_EQ(s.eyeX, x);
        EXPECT_EQ(s.eyeZ, z);
        EXPECT_EQ(s.forwardSpeed, 0.0);
    }
}

TEST(CameraStep, WholeStepsComeToRestExactlyOnTheEdge) {
    const WalkArea area = areaWithObstacle(-30.0, -40.0, -10.0, -20.0);
    CameraState s = cameraAt(-20.0, 0.0, 0.0, 1.0);
    for (int i = 0; i < 30; ++i) advanceCamera(s, area);
    EXPECT_EQ(s.eyeX, -20.0);
    EXPECT_EQ(s.eyeZ, -20.0);
    EXPECT_EQ(s.forwardSpeed, 0.0);
}

TEST(CameraStep, RefusedMoveKeepsThisCyclesTurnAndTilt) {
    const WalkArea area = areaWithObstacle(-30.0, -40.0, -10.0, -20.0);
    CameraState s = cameraAt(-20.0, -19.5, 0.0, 1.0);
    s.yawRate = 0.25;
    s.heightRate = -4.0;
    s.targetHeight = -30.0;
    advanceCamera(s, area);
    EXPECT_EQ(s.eyeX, -20.0);
    EXPECT_EQ(s.eyeZ, -19.5);
    EXPECT_EQ(s.forwardSpeed, 0.0);
    EXPECT_EQ(s.yaw, 0.25);
    EXPECT_EQ(s.targetHeight, -34.0);
    // Turned away, the viewer can walk on.
    s.yaw = kPi;
    s.forwardSpeed = 1.0;
    s.yawRate = 0.0;
    advanceCamera(s, area);
    EXPECT_NEAR(s.eyeZ, -18.5, 1e-12);
}

TEST(CameraStep, EyeNeverGetsFartherThan149FromTheOrigin) {
    // Straight out along +x in whole steps: rests exactly on the rim.
    {
        const WalkArea area = openArea(150.0);
        CameraState s = cameraAt(0.0, 0.0, kPi / 2, 1.0);
        for (int i = 0; i < 200; ++i) advanceCamera(s, area);
        EXPECT_NEAR(s.eyeX, 149.0, 1e-9);
        EXPECT_EQ(s.forwardSpeed, 0.0);
    }
    // A long curving walk in the program's walk area that keeps pushing the
    // speed back up, as continuing drag events do.
    const WalkArea area = programWalkArea();
    camera = CameraState{};
    initCamera();
    CameraState s = camera;
    pressButton(s, GLUT_LEFT_BUTTON, GLUT_DOWN, 320, 240);
    double farthest = 0.0;
    for (int i = 0; i < 20000; ++i) {
        // Pointer wanders: up to 150 px up (3 units per cycle), a slow turn.
        dragTo(s, 320 + (i / 700) % 7 - 3, 240 - 150 + (i % 97));
        advanceCamera(s, area);
        const double r = std::hypot(s.eyeX, s.eyeZ);
        if (r > farthest) farthest = r;
        for (const Obstacle* o = area.obstacles.get(); o != nullptr; o = o->next.get()) {
            ASSERT_FALSE(strictlyInside(*o, s.eyeX, s.eyeZ)) << "cycle " << i;
        }
    }
    EXPECT_LE(farthest, 149.0 + 1e-12);
    EXPECT_GT(farthest, 146.0) << "the walk should have reached the rim";
}

// ---------------------------------------------------------------- walk area

TEST(WalkArea, CircleAndObstacleBordersAreWalkable) {
    walkArea = programWalkArea();
    struct Case {
        const char* name;
        double x, z;
        bool walkable;
    } const cases[] = {
        {"origin", 0.0, 0.0, true},
        {"on the rim, +x", 149.0, 0.0, true},
        {"on the rim, -z", 0.0, -149.0, true},
        {"on the rim, 51-140-149", 51.0, -140.0, true},
        {"on the rim, 140-51-149", -140.0, 51.0, true},
        {"just past the rim", 149.000001, 0.0, false},
        {"past the rim, diagonal", 51.0, 140.00001, false},
        {"far away", 1000.0, 1000.0, false},
        {"first tank's centre", -20.0, -30.0, false},
        {"first tank, west border", -30.0, -30.0, true},
        {"first tank, just inside west border", -29.99999, -30.0, false},
        {"first tank, just outside west border", -30.00001, -30.0, true},
        {"first tank, north border", -20.0, -40.0, true},
        {"first tank, south border", -20.0, -20.0, true},
        {"first tank, just inside south border", -20.0, -20.00001, false},
        {"first tank, corner", -10.0, -20.0, true},
        {"second tank, inside", -29.5, 19.5, false},
        {"second tank, east border", -10.0, 10.0, true},
        {"third tank, inside", 39.9, 0.1, false},
        {"third tank, corner", 40.0, 0.0, true},
        {"between the second and third tanks", 0.0, 10.0, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isWalkable(c.x, c.z), c.walkable) << c.name;
    }
    walkArea = WalkArea{};
}

TEST(WalkArea, ObstacleCornersInAnyOrderAndNewestFirst) {
    walkArea = WalkArea{};
    // Four orderings of the same two corners, x 1..3 and z -2..5.
    addObstacle(1.0, -2.0, 3.0, 5.0);
    addObstacle(3.0, 5.0, 1.0, -2.0);
    addObstacle(1.0, 5.0, 3.0, -2.0);
    addObstacle(3.0, -2.0, 1.0, 5.0);
    addObstacle(7.0, 7.0, 7.0, 8.0);  // zero width: every point on its border
    std::vector<const Obstacle*> list;
    for (const Obstacle* o = walkArea.obstacles.get(); o != nullptr; o = o->next.get()) {
        list.push_back(o);
    }
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[0]->minX, 7.0);
    EXPECT_EQ(list[0]->maxX, 7.0);
    EXPECT_EQ(list[0]->minZ, 7.0);
    EXPECT_EQ(list[0]->maxZ, 8.0);
    for (std::size_t i = 1; i < list.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list[i]->minX, 1.0);
        EXPECT_EQ(list[i]->maxX, 3.0);
        EXPECT_EQ(list[i]->minZ, -2.0);
        EXPECT_EQ(list[i]->maxZ, 5.0);
    }
    EXPECT_EQ(list.back()->next, nullptr);

    setWalkRadius(100.0);
    EXPECT_FALSE(isWalkable(2.0, 0.0));
    EXPECT_TRUE(isWalkable(7.0, 7.5));
    walkArea = WalkArea{};
}

TEST(WalkArea, EveryObstacleInTheListIsChecked) {
    walkArea = WalkArea{};
    setWalkRadius(150.0);
    addObstacle(0.0, 0.0, 10.0, 10.0);    // oldest, at the tail
    addObstacle(20.0, 0.0, 30.0, 10.0);
    addObstacle(40.0, 0.0, 50.0, 10.0);   // newest, at the head
    EXPECT_FALSE(isWalkable(5.0, 5.0));
    EXPECT_FALSE(isWalkable(25.0, 5.0));
    EXPECT_FALSE(isWalkable(45.0, 5.0));
    EXPECT_TRUE(isWalkable(15.0, 5.0));
    walkArea = WalkArea{};
}

// ---------------------------------------------------------------- vehicle

// The speed after a sequence of Up (+1) and Down (-1) presses: each step is
// the double 0.02 added in double precision and rounded to float.
float speedAfter(float speed, const std::vector<int>& presses) {
    for (int p : presses) speed = static_cast<float>(static_cast<double>(speed) + p * 0.02);
    return speed;
}

TEST(Vehicle, LeftAloneItIsStoppedByTheFourHundredthStep) {
    VehicleState car;
    ASSERT_EQ(car.x, 0.0f);
    ASSERT_EQ(car.z, -40.0f);
    ASSERT_EQ(car.heading, 0.0f);
    ASSERT_EQ(car.speed, 0.4f);

    float expectedZ = -40.0f;  // single-precision position, 0.4f per frame
    int stoppedAt = 0;
    for (int step = 1; step <= 410; ++step) {
        stepVehicle(car);
        if (stoppedAt == 0) expectedZ = static_cast<float>(expectedZ + static_cast<double>(0.4f));
        ASSERT_EQ(car.x, 0.0f);
        ASSERT_EQ(car.z, expectedZ) << "step " << step;
        if (stoppedAt == 0 && car.speed == 0.0f) stoppedAt = step;
    }
    EXPECT_EQ(stoppedAt, 400);
    EXPECT_GT(car.z, 120.0f);
    EXPECT_LT(car.z, 120.001f);
}

TEST(Vehicle, SpeedKeysStepInDoubleAndStoreInSingle) {
    struct Case {
        const char* name;
        std::vector<int> presses;  // +1 Up, -1 Down
    } const cases[] = {
        {"one Up", {1}},
        {"twenty Down", std::vector<int>(20, -1)},
        {"twenty-one Down", std::vector<int>(21, -1)},
        {"Up then Down", {1, -1}},
        {"ten Up", std::vector<int>(10, 1)},
        {"twenty-one Down then Up", {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                     -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VehicleState car;
        for (int p : c.presses) pressSpecialKey(car, p > 0 ? GLUT_KEY_UP : GLUT_KEY_DOWN);
        EXPECT_EQ(car.speed, speedAfter(0.4f, c.presses));
        EXPECT_EQ(car.heading, 0.0f);
    }
}

TEST(Vehicle, TwentyDownPressesLeaveATinyReverseSpeedThatStillSteers) {
    VehicleState car;
    for (int i = 0; i < 20; ++i) pressSpecialKey(car, GLUT_KEY_DOWN);
    EXPECT_LT(car.speed, 0.0f);
    EXPECT_GT(car.speed, -1e-6f);
    pressSpecialKey(car, GLUT_KEY_LEFT);
    pressSpecialKey(car, GLUT_KEY_LEFT);
    pressSpecialKey(car, GLUT_KEY_RIGHT);
    EXPECT_EQ(car.heading, -1.0f);
    // It backs, too slowly to show at z = -40; near the origin it does.
    car.z = 0.0f;
    stepVehicle(car);
    EXPECT_LT(car.z, 0.0f);
    EXPECT_LT(car.x, 0.0f);
}

TEST(Vehicle, ArrowKeysAndOthersAtZeroAndNonZeroSpeed) {
    struct Case {
        const char* name;
        float speed;
        int key;
        float heading;       // after the press, from 10
        float speedAfterKey;
    } const cases[] = {
        {"Left at 0 ignored", 0.0f, GLUT_KEY_LEFT, 10.0f, 0.0f},
        {"Right at 0 ignored", 0.0f, GLUT_KEY_RIGHT, 10.0f, 0.0f},
        {"Left at -0 ignored", -0.0f, GLUT_KEY_LEFT, 10.0f, -0.0f},
        {"Left moving", 0.4f, GLUT_KEY_LEFT, 9.0f, 0.4f},
        {"Right moving", 0.4f, GLUT_KEY_RIGHT, 11.0f, 0.4f},
        {"Left reversing", -0.3f, GLUT_KEY_LEFT, 9.0f, -0.3f},
        {"Right reversing", -0.3f, GLUT_KEY_RIGHT, 11.0f, -0.3f},
        {"Up from 0", 0.0f, GLUT_KEY_UP, 10.0f, static_cast<float>(0.02)},
        {"Down from 0 backs", 0.0f, GLUT_KEY_DOWN, 10.0f, static_cast<float>(-0.02)},
        {"Page Up ignored", 0.4f, GLUT_KEY_PAGE_UP, 10.0f, 0.4f},
        {"Home ignored", 0.4f, GLUT_KEY_HOME, 10.0f, 0.4f},
        {"F1 ignored", 0.4f, GLUT_KEY_F1, 10.0f, 0.4f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VehicleState car;
        car.heading = 10.0f;
        car.speed = c.speed;
        pressSpecialKey(car, c.key);
        EXPECT_EQ(car.heading, c.heading);
        EXPECT_EQ(car.speed, c.speedAfterKey);
        EXPECT_EQ(car.x, 0.0f);
        EXPECT_EQ(car.z, -40.0f);
    }
}

TEST(Vehicle, StopCircleIsLeftOnlyStrictly) {
    struct Case {
        const char* name;
        float x, z, heading, speed;
        float endX, endZ;
        bool stopped;
    } const cases[] = {
        {"onto the circle at +z", 0.0f, 119.5f, 0.0f, 0.5f, 0.0f, 120.0f, false},
        {"onto the circle at -x", -119.5f, 0.0f, 90.0f, 0.5f, -120.0f, 0.0f, false},
        {"onto the circle at +x, reversing", 119.75f, 0.0f, 90.0f, -0.25f, 120.0f, 0.0f, false},
        {"onto the circle at -z", 0.0f, -119.0f, 180.0f, 1.0f, 0.0f, -120.0f, false},
        {"past the circle at +z", 0.0f, 119.75f, 0.0f, 0.5f, 0.0f, 120.25f, true},
        {"past the circle at -x", -119.75f, 0.0f, 90.0f, 0.5f, -120.25f, 0.0f, true},
        {"from outside further out", 0.0f, 130.0f, 0.0f, 1.0f, 0.0f, 131.0f, true},
        {"from outside back inside", 0.0f, 120.25f, 0.0f, -0.5f, 0.0f, 119.75f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VehicleState car{c.x, c.z, c.heading, c.speed};
        stepVehicle(car);
        EXPECT_NEAR(car.x, c.endX, 1e-5f);  // sin and cos of multiples of 90
        EXPECT_NEAR(car.z, c.endZ, 1e-5f);  // degrees are only nearly 0
        EXPECT_EQ(car.speed == 0.0f, c.stopped);
    }
}

TEST(Vehicle, AfterAStopEachSpeedKeyGivesOneStepAndItCanCreepBack) {
    VehicleState car;
    for (int i = 0; i < 400; ++i) stepVehicle(car);
    ASSERT_EQ(car.speed, 0.0f);
    const float stopZ = car.z;

    // Stopped: steering does nothing, and stepping stays put.
    pressSpecialKey(car, GLUT_KEY_RIGHT);
    stepVehicle(car);
    EXPECT_EQ(car.heading, 0.0f);
    EXPECT_EQ(car.z, stopZ);

    // Up: one step further out, then stopped again.
    pressSpecialKey(car, GLUT_KEY_UP);
    stepVehicle(car);
    EXPECT_EQ(car.z, static_cast<float>(stopZ + static_cast<double>(static_cast<float>(0.02))));
    EXPECT_EQ(car.speed, 0.0f);
    stepVehicle(car);
    EXPECT_EQ(car.speed, 0.0f);

    // Between a speed key and the next frame, steering works.
    pressSpecialKey(car, GLUT_KEY_UP);
    pressSpecialKey(car, GLUT_KEY_LEFT);
    EXPECT_EQ(car.heading, -1.0f);
    stepVehicle(car);
    EXPECT_EQ(car.speed, 0.0f);

    // Straighten and back down: creeps back inside and keeps going.
    car.heading = 0.0f;
    for (int i = 0; i < 3; ++i) pressSpecialKey(car, GLUT_KEY_DOWN);
    ASSERT_LT(car.speed, 0.0f);
    int frames = 0;
    while (car.x * car.x + car.z * car.z > 14400.0f && frames < 10) {
        stepVehicle(car);
        ++frames;
        if (car.x * car.x + car.z * car.z > 14400.0f) {
            EXPECT_EQ(car.speed, 0.0f);
            pressSpecialKey(car, GLUT_KEY_DOWN);
            pressSpecialKey(car, GLUT_KEY_DOWN);
            pressSpecialKey(car, GLUT_KEY_DOWN);
        }
    }
    ASSERT_LT(frames, 10) << "never got back inside";
    const float inside = car.z;
    const float speed = car.speed;
    EXPECT_LT(speed, 0.0f);
    for (int i = 0; i < 50; ++i) stepVehicle(car);
    EXPECT_EQ(car.speed, speed);
    EXPECT_NEAR(car.z, inside + 50 * speed, 1e-3f);
}

// The car model is drawn turned by -heading degrees about y, so its nose,
// +z in model axes, faces (-sin h, cos h). It must travel that way at any
// heading reached by steering, however many full turns that took.
TEST(Vehicle, TravelsTheWayItIsDrawnFacing) {
    const double r = std::numbers::sqrt2 / 2;
    struct Case {
        const char* name;
        float heading;
        double dirX, dirZ;
    } const cases[] = {
        {"straight", 0.0f, 0.0, 1.0},
        {"quarter right", 90.0f, -1.0, 0.0},
        {"quarter left", -90.0f, 1.0, 0.0},
        {"about", 180.0f, 0.0, -1.0},
        {"ten turns and 45", 3645.0f, -r, r},
        {"fifty turns", 18000.0f, 0.0, 1.0},
        {"a hundred turns left and a quarter", -36090.0f, 1.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VehicleState car{0.0f, 0.0f, c.heading, 1.0f};
        stepVehicle(car);
        // 1e-4 of a unit step is about 0.006 degrees.
        EXPECT_NEAR(car.x, c.dirX, 1e-4);
        EXPECT_NEAR(car.z, c.dirZ, 1e-4);
    }
}

TEST(Vehicle, TenFullCirclesOfRightPressesDriveStraightOn) {
    VehicleState car{0.0f, 0.0f, 0.0f, 0.02f};
    for (int i = 0; i < 3600; ++i) pressSpecialKey(car, GLUT_KEY_RIGHT);
    ASSERT_EQ(car.heading, 3600.0f);
    for (int i = 0; i < 1000; ++i) stepVehicle(car);  // 20 units towards +z
    EXPECT_NEAR(car.z, 20.0f, 5e-3f);
    EXPECT_NEAR(car.x, 0.0f, 5e-3f);
    EXPECT_EQ(car.speed, 0.02f);
}

TEST(Vehicle, DrivesThroughTheTanks) {
    walkArea = programWalkArea();
    // Through the middle of the first tank's rectangle, then the second's.
    VehicleState car{-20.0f, -50.0f, 0.0f, 0.4f};
    bool wasInside = false;
    for (int i = 0; i < 200; ++i) {
        stepVehicle(car);
        if (!isWalkable(car.x, car.z)) wasInside = true;
        ASSERT_EQ(car.speed, 0.4f) << "frame " << i;
    }
    EXPECT_TRUE(wasInside);
    EXPECT_NEAR(car.z, 30.0f, 1e-3f);
    walkArea = WalkArea{};
}

TEST(Vehicle, ProgramCarStartsAtItsStartingPlace) {
    EXPECT_EQ(vehicle.x, 0.0f);
    EXPECT_EQ(vehicle.z, -40.0f);
    EXPECT_EQ(vehicle.heading, 0.0f);
    EXPECT_EQ(vehicle.speed, 0.4f);
}

}  // namespace
