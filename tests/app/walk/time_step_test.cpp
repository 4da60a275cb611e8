// Motion counted in time: the same walk for the same time at any frame rate.
#include "app/walk/time_step.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/walk/walker.h"

namespace {

TEST(TimeStepTest, CyclesForSeconds) {
    struct Case {
        double seconds, cycles;
    };
    const std::vector<Case> cases = {
        {0.0, 0.0},       {1.0 / 60, 1.0}, {1.0 / 300, 0.2}, {0.05, 3.0}, {0.25, 15.0},
        {3.0, 15.0},      // a stall walks no further than a quarter second
        {-1.0, 0.0},      // a clock that went back
        {NAN, 0.0},       {INFINITY, 15.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_NEAR(timed::cyclesFor(c.seconds), c.cycles, 1e-12);
    }
}

TEST(TimeStepTest, ClockGivesTheTimeSinceItsLastTick) {
    timed::MotionClock clock;
    const auto t0 = timed::MotionClock::Clock::time_point{} + std::chrono::hours(1);
    EXPECT_EQ(clock.tick(t0), 0.0);  // the first frame moves nothing
    EXPECT_NEAR(clock.tick(t0 + std::chrono::milliseconds(50)), 3.0, 1e-9);
    EXPECT_NEAR(clock.tick(t0 + std::chrono::milliseconds(60)), 0.6, 1e-9);
}

CameraState walking(double speed, double yawRate) {
    CameraState state;
    state.forwardSpeed = speed;
    state.yawRate = yawRate;
    return state;
}

WalkArea circle(double radius) {
    WalkArea area;
    area.walkRadius = radius;
    return area;
}

// One second of a held drag at `fps` frames a second.
CameraState walkOneSecond(double fps, double speed, double yawRate) {
    CameraState state = walking(speed, yawRate);
    const WalkArea area = circle(1000.0);
    for (int frame = 0; frame < static_cast<int>(fps); ++frame) timed::advanceCameraFor(state, area, 60.0 / fps);
    return state;
}

TEST(TimeStepTest, AHeldDragCoversTheSameGroundAtAnyFrameRate) {
    // Straight on: exactly 60 cycles' worth whatever the rate.
    const CameraState at60 = walkOneSecond(60, 0.5, 0.0);
    EXPECT_NEAR(at60.eyeZ, -30.0, 1e-9);
    for (const double fps : {20.0, 300.0, 7.0}) {
        SCOPED_TRACE(fps);
        const CameraState other = walkOneSecond(fps, 0.5, 0.0);
        EXPECT_NEAR(other.eyeZ, at60.eyeZ, 1e-9);
        EXPECT_EQ(other.forwardSpeed, 0.5);  // the drag's rate is kept
        // Turning while walking: the same turn, and a path that differs
        // only by how finely the curve is cut.
        const CameraState turning = walkOneSecond(fps, 0.5, 0.01), turning60 = walkOneSecond(60, 0.5, 0.01);
        EXPECT_NEAR(turning.yaw, turning60.yaw, 1e-9);
        EXPECT_NEAR(turning.eyeX, turning60.eyeX, 0.01 * 30);
        EXPECT_NEAR(turning.eyeZ, turning60.eyeZ, 0.01 * 30);
    }
}

TEST(TimeStepTest, ARefusedStepStopsTheWalkAndKeepsItStopped) {
    CameraState state = walking(1.0, 0.0);
    const WalkArea area = circle(6.5);  // walkable within 5.5 of the origin
    timed::advanceCameraFor(state, area, 15.0);  // one long stall: 15 cycles in steps of 1
    EXPECT_EQ(state.eyeZ, -5.0);                  // the sixth step would reach 6
    EXPECT_EQ(state.forwardSpeed, 0.0);
    state = walking(1.0, 0.0);
    timed::advanceCameraFor(state, area, 0.0);   // no time: nothing
    EXPECT_EQ(state.eyeZ, 0.0);
    EXPECT_EQ(state.forwardSpeed, 1.0);
}

// A level square of half side `half` at height `y`.
std::shared_ptr<const SolidModel> square(float half, float y) {
    std::vector<float> xyz{-half, y, -half, half, y, -half, half, y, half, -half, y, half};
    std::vector<std::uint32_t> corners{0, 1, 2, 0, 2, 3};
    return std::make_shared<const SolidModel>(std::move(xyz), std::move(corners));
}

// A ledge 3 high over a floor: walk off it at two frame rates; the fall
// takes the same time and ends on the floor.
TEST(TimeStepTest, AFallTakesTheSameTimeAtAnyFrameRate) {
    const SolidWorld world({{square(100.0f, 0.0f), 0, 0, 0, 0}, {square(2.0f, 3.0f), 0, 0, 0, 0}});
    const SolidBody body;
    const WalkArea area = circle(90.0);
    auto secondsToLand = [&](double fps) {
        CameraState state;
        state.eyeZ = -1.5;  // on the ledge, walking towards +x off its edge
        state.yaw = std::acos(-1.0) / 2;
        state.feetHeight = 3.0;
        state.forwardSpeed = 1.0;
        int frames = 0;
        while (frames < 100 * fps) {
            timed::advanceWalkerFor(state, area, world, body, 60.0 / fps);
            ++frames;
            state.forwardSpeed = state.eyeX > 2.0 + body.radius ? 0.0 : 1.0;  // off the edge: stand
            if (state.feetHeight == 0.0) break;
        }
        return frames / fps;
    };
    const double at60 = secondsToLand(60), at300 = secondsToLand(300), at20 = secondsToLand(20);
    EXPECT_LT(at60, 1.0);
    EXPECT_NEAR(at300, at60, 2.0 / 60);
    EXPECT_NEAR(at20, at60, 2.0 / 20);
}

TEST(TimeStepTest, TheCarDrivesByTimeAndStaysStoppedAtItsCircle) {
    for (const double fps : {20.0, 60.0, 300.0}) {
        SCOPED_TRACE(fps);
        VehicleState car;
        car.z = 0.0f;
        car.speed = 0.4f;
        for (int frame = 0; frame < static_cast<int>(fps); ++frame) timed::stepVehicleFor(car, 60.0 / fps);
        EXPECT_NEAR(car.z, 24.0, 1e-3);
        EXPECT_FLOAT_EQ(car.speed, 0.4f);
    }
    // The first frame, no time after the start: the car stands, still driving.
    VehicleState first;
    timed::stepVehicleFor(first, timed::MotionClock().tick(timed::MotionClock::Clock::now()));
    EXPECT_EQ(first.z, VehicleState().z);
    EXPECT_EQ(first.speed, VehicleState().speed);
    VehicleState car;
    car.z = 0.0f;
    car.speed = 1.0f;
    car.stopRadius = 3.5f;
    timed::stepVehicleFor(car, 10.0);
    EXPECT_EQ(car.speed, 0.0f);
    EXPECT_FLOAT_EQ(car.z, 4.0f);  // the step that left the circle, then no more
}

}  // namespace
