// W/A/S/D: which keys count, the rates they give, and one cycle of the walk
// with them added to a drag's, on open ground, against a keep-out and against
// a solid wall. Plain state, no window and no GL context.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "app/walk/camera.h"
#include "app/walk/key_walk.h"
#include "app/walk/solid_world.h"
#include "app/walk/walker.h"

namespace {

constexpr double kClose = 1e-12;

WalkArea openArea() {
    WalkArea area;
    area.walkRadius = 150.0;
    return area;
}

CameraState eyeAt(double x, double z, double yaw) {
    CameraState state;
    state.eyeX = x;
    state.eyeZ = z;
    state.yaw = yaw;
    return state;
}

HeldWalkKeys holding(const char* keys) {
    HeldWalkKeys held;
    for (const char* k = keys; *k != '\0'; ++k) pressWalkKey(held, static_cast<unsigned char>(*k));
    return held;
}

void cycles(CameraState& state, const KeyWalk& keys, const WalkArea& area, int count) {
    for (int i = 0; i < count; ++i) advanceWithKeys(state, keys, 1.0, [&](CameraState& s) { advanceCamera(s, area); });
}

TEST(KeyWalk, SpeedsAreAMediumDragsAndScaleTheWalkOnly) {
    const KeyWalkSpeeds classic = keyWalkSpeeds(1.0);
    EXPECT_DOUBLE_EQ(classic.forward, 0.5);
    EXPECT_DOUBLE_EQ(classic.turn, 0.02);
    // The same speeds as a drag of 25 pixels up and 20 across.
    CameraState drag;
    pressButton(drag, 0, 0, 100, 100);
    dragTo(drag, 120, 75);
    EXPECT_DOUBLE_EQ(drag.forwardSpeed, classic.forward);
    EXPECT_DOUBLE_EQ(drag.yawRate, classic.turn);

    const KeyWalkSpeeds small = keyWalkSpeeds(0.01);  // a model a hundredth the size
    EXPECT_DOUBLE_EQ(small.forward, 0.005);
    EXPECT_DOUBLE_EQ(small.turn, classic.turn);
}

TEST(KeyWalk, OnlyWASDInEitherCaseAreWalkKeys) {
    struct Case {
        unsigned char key;
        bool HeldWalkKeys::*flag;
    };
    const Case cases[] = {{'w', &HeldWalkKeys::forward}, {'W', &HeldWalkKeys::forward}, {'s', &HeldWalkKeys::back},
                          {'S', &HeldWalkKeys::back},    {'a', &HeldWalkKeys::left},    {'A', &HeldWalkKeys::left},
                          {'d', &HeldWalkKeys::right},   {'D', &HeldWalkKeys::right}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        HeldWalkKeys held;
        EXPECT_TRUE(pressWalkKey(held, c.key));
        EXPECT_TRUE(held.*c.flag);
        EXPECT_TRUE(anyHeld(held));
        EXPECT_TRUE(releaseWalkKey(held, c.key));
        EXPECT_FALSE(anyHeld(held));
    }
    // Pressed with shift, released without (or the other way): one key.
    HeldWalkKeys held;
    pressWalkKey(held, 'W');
    releaseWalkKey(held, 'w');
    EXPECT_FALSE(held.forward);

    for (const unsigned char key : {'k', 'K', 'q', 'x', ' ', '\x1b', '\r', '2'}) {
        SCOPED_TRACE(int(key));
        HeldWalkKeys other = holding("wa");
        EXPECT_FALSE(pressWalkKey(other, key));
        EXPECT_FALSE(releaseWalkKey(other, key));
        EXPECT_TRUE(other.forward && other.left && !other.back && !other.right);
    }
}

TEST(KeyWalk, HeldKeysWalkTurnAndCancelOut) {
    struct Case {
        const char* keys;
        double forward, yaw;
    };
    const Case cases[] = {
        {"", 0.0, 0.0},     {"w", 0.5, 0.0},     {"s", -0.5, 0.0},   {"a", 0.0, -0.02},   {"d", 0.0, 0.02},
        {"ws", 0.0, 0.0},   {"ad", 0.0, 0.0},    {"wd", 0.5, 0.02},  {"sa", -0.5, -0.02}, {"wsad", 0.0, 0.0},
        {"wsa", 0.0, -0.02},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        const KeyRates rates = keyRates(holding(c.keys), keyWalkSpeeds(1.0));
        EXPECT_DOUBLE_EQ(rates.forward, c.forward);
        EXPECT_DOUBLE_EQ(rates.yaw, c.yaw);
    }
}

TEST(KeyWalk, CyclesMoveTheEyeAlongItsLookAndStopWhenReleased) {
    // Yaw 0 looks towards -z; D turns as a drag to the right does (yaw grows).
    struct Case {
        const char* keys;
        double x, z, yaw;  // after four cycles from (0, 0), yaw 0
    };
    const Case cases[] = {{"w", 0.0, -2.0, 0.0}, {"s", 0.0, 2.0, 0.0}, {"a", 0.0, 0.0, -0.08},
                          {"d", 0.0, 0.0, 0.08}};
    const WalkArea area = openArea();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        CameraState state = eyeAt(0.0, 0.0, 0.0);
        KeyWalk keys{holding(c.keys), 1.0};
        cycles(state, keys, area, 4);
        EXPECT_NEAR(state.eyeX, c.x, kClose);
        EXPECT_NEAR(state.eyeZ, c.z, kClose);
        EXPECT_NEAR(state.yaw, c.yaw, kClose);
        EXPECT_EQ(state.forwardSpeed, 0.0);  // the drag's own rates, untouched
        EXPECT_EQ(state.yawRate, 0.0);

        for (const char* k = c.keys; *k != '\0'; ++k) releaseWalkKey(keys.held, static_cast<unsigned char>(*k));
        const CameraState released = state;
        cycles(state, keys, area, 3);
        EXPECT_EQ(state.eyeX, released.eyeX);
        EXPECT_EQ(state.eyeZ, released.eyeZ);
        EXPECT_EQ(state.yaw, released.yaw);
    }

    // Turned a quarter towards +x (yaw pi/2), W walks towards +x; scaled.
    CameraState turned = eyeAt(1.0, 1.0, std::numbers::pi / 2);
    cycles(turned, KeyWalk{holding("w"), 4.0}, area, 3);
    EXPECT_NEAR(turned.eyeX, 7.0, kClose);
    EXPECT_NEAR(turned.eyeZ, 1.0, kClose);
}

TEST(KeyWalk, AKeyAndADragAddUpAndTheDragKeepsItsOwnRates) {
    const WalkArea area = openArea();
    CameraState state = eyeAt(0.0, 0.0, 0.0);
    pressButton(state, 0, 0, 100, 100);
    dragTo(state, 110, 90);  // 0.2 forwards, 0.01 turn
    const CameraState dragged = state;
    cycles(state, KeyWalk{holding("wd"), 1.0}, area, 1);
    EXPECT_NEAR(state.eyeZ, -0.7, kClose);  // the move uses the yaw from before the turn
    EXPECT_NEAR(state.yaw, 0.03, kClose);
    EXPECT_EQ(state.forwardSpeed, dragged.forwardSpeed);
    EXPECT_EQ(state.yawRate, dragged.yawRate);

    // Against the drag: S cancels a drag of 0.5 forwards exactly, and the
    // drag walks on by itself once S is let go.
    CameraState against = eyeAt(0.0, 0.0, 0.0);
    pressButton(against, 0, 0, 100, 100);
    dragTo(against, 100, 75);
    const double dragSpeed = against.forwardSpeed;
    cycles(against, KeyWalk{holding("s"), 1.0}, area, 2);
    EXPECT_NEAR(against.eyeZ, 0.0, kClose);
    EXPECT_EQ(against.forwardSpeed, dragSpeed);
    cycles(against, KeyWalk{}, area, 2);
    EXPECT_NEAR(against.eyeZ, -1.0, kClose);

    // The button released while W is held: W walks on alone, along the
    // turn the two made.
    pressButton(state, 0, 1, 110, 90);
    const CameraState released = state;
    cycles(state, KeyWalk{holding("w"), 1.0}, area, 2);
    EXPECT_NEAR(state.eyeX, released.eyeX + std::sin(0.03), kClose);
    EXPECT_NEAR(state.eyeZ, released.eyeZ - std::cos(0.03), kClose);
    EXPECT_EQ(state.yaw, released.yaw);
}

TEST(KeyWalk, KeysWalkByTimeTheDragByCycle) {
    // A second of W held beside a drag of 0.2 a cycle, at three frame
    // rates: W covers 30 whatever the rate, the drag 0.2 for every frame.
    WalkArea area;
    area.walkRadius = 1000.0;
    for (const int fps : {20, 60, 2300}) {
        SCOPED_TRACE(fps);
        CameraState state = eyeAt(0.0, 0.0, 0.0);
        pressButton(state, 0, 0, 100, 100);
        dragTo(state, 100, 90);
        for (int frame = 0; frame < fps; ++frame)
            advanceWithKeys(state, KeyWalk{holding("w"), 1.0}, 60.0 / fps,
                            [&](CameraState& s) { advanceCamera(s, area); });
        EXPECT_NEAR(state.eyeZ, -(30.0 + 0.2 * fps), 1e-6);
        EXPECT_EQ(state.forwardSpeed, 0.2);
    }
    // No time since the last step: the keys add nothing, the drag its cycle.
    CameraState still = eyeAt(0.0, 0.0, 0.0);
    still.forwardSpeed = 0.2;
    advanceWithKeys(still, KeyWalk{holding("wd"), 1.0}, 0.0, [&](CameraState& s) { advanceCamera(s, area); });
    EXPECT_NEAR(still.eyeZ, -0.2, kClose);
    EXPECT_EQ(still.yaw, 0.0);
}

TEST(KeyWalk, NoKeyHeldIsTheDragAlone) {
    // Every field, bit for bit, as advanceCamera alone leaves them: a
    // negative zero speed included.
    WalkArea area = openArea();
    addObstacle(area, -5.0, -5.0, 5.0, -1.0);
    for (const double forward : {-0.0, 0.3, 7.0}) {
        SCOPED_TRACE(forward);
        CameraState alone = eyeAt(0.0, 0.0, 0.1);
        alone.forwardSpeed = forward;
        alone.yawRate = 0.004;
        alone.heightRate = -0.06;
        CameraState withKeys = alone;
        advanceCamera(alone, area);
        advanceWithKeys(withKeys, KeyWalk{}, 1.0, [&](CameraState& s) { advanceCamera(s, area); });
        for (const auto field : {&CameraState::eyeX, &CameraState::eyeZ, &CameraState::yaw,
                                 &CameraState::targetHeight, &CameraState::forwardSpeed, &CameraState::yawRate,
                                 &CameraState::heightRate}) {
            EXPECT_EQ(withKeys.*field, alone.*field);
            EXPECT_EQ(std::signbit(withKeys.*field), std::signbit(alone.*field));
        }
    }
}

TEST(KeyWalk, AKeepOutStopsWAsItStopsADrag) {
    // A keep-out from z -2.8 on: from 0 at 0.5 a cycle the eye reaches -2.5,
    // and the step to -3 is refused, for W as for the same drag.
    WalkArea area = openArea();
    addObstacle(area, -10.0, -20.0, 10.0, -2.8);
    CameraState byKey = eyeAt(0.0, 0.0, 0.0);
    cycles(byKey, KeyWalk{holding("w"), 1.0}, area, 20);
    CameraState byDrag = eyeAt(0.0, 0.0, 0.0);
    pressButton(byDrag, 0, 0, 100, 100);
    dragTo(byDrag, 100, 75);
    cycles(byDrag, KeyWalk{}, area, 20);
    EXPECT_NEAR(byKey.eyeZ, -2.5, kClose);
    EXPECT_NEAR(byKey.eyeZ, byDrag.eyeZ, kClose);
    EXPECT_NEAR(byKey.eyeX, byDrag.eyeX, kClose);

    // A refused step with a drag and W at once stops the drag's walk too,
    // as a refused step stops a drag alone; W still cannot go on.
    CameraState both = eyeAt(0.0, -2.5, 0.0);
    both.forwardSpeed = 0.2;
    cycles(both, KeyWalk{holding("w"), 1.0}, area, 1);
    EXPECT_EQ(both.eyeZ, -2.5);
    EXPECT_EQ(both.forwardSpeed, 0.0);
    // ... and S walks away from it.
    cycles(both, KeyWalk{holding("s"), 1.0}, area, 2);
    EXPECT_NEAR(both.eyeZ, -1.5, kClose);
}

TEST(KeyWalk, ASolidWallStopsWAsItStopsADrag) {
    // A floor and a thin two-sided wall across it at z -5: the body (radius
    // 0.75) walking towards -z at 0.5 a cycle stops short of it.
    const std::vector<float> xyz = {-20, 0, -20, 20, 0, -20, 20, 0, 20, -20, 0, 20,
                                    -20, 0, -5,  20, 0, -5,  20, 5, -5, -20, 5, -5};
    const std::vector<std::uint32_t> corners = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    const SolidWorld world({{std::make_shared<const SolidModel>(xyz, corners), 0.0, 0.0, 0.0, 0.0}});
    const SolidBody body{3.0, 1.0, 0.75};
    const WalkArea area = openArea();
    auto walk = [&](CameraState& state, const KeyWalk& keys) {
        for (int i = 0; i < 30; ++i)
            advanceWithKeys(state, keys, 1.0, [&](CameraState& s) { advanceWalker(s, area, world, body); });
    };
    CameraState byKey = eyeAt(0.0, 0.0, 0.0);
    walk(byKey, KeyWalk{holding("w"), 1.0});
    CameraState byDrag = eyeAt(0.0, 0.0, 0.0);
    byDrag.forwardSpeed = 0.5;
    walk(byDrag, KeyWalk{});
    EXPECT_GT(byKey.eyeZ, -5.0 + 0.75);
    EXPECT_LT(byKey.eyeZ, -5.0 + 0.75 + 0.5 + kClose);
    EXPECT_NEAR(byKey.eyeZ, byDrag.eyeZ, kClose);
    EXPECT_EQ(byKey.feetHeight, 0.0);
}

}  // namespace
