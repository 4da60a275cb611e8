// The walk over solid models, on small meshes built here: ground, stairs,
// walls, sweeping, falls, placements, starts too close, and hostile meshes.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "app/walk/solid_world.h"
#include "app/walk/walker.h"
#include "model/model_types.h"

namespace {

constexpr double kPlusX = std::numbers::pi / 2;  // yaw walking towards +x
constexpr double kMinusX = -std::numbers::pi / 2;
constexpr double kPlusZ = std::numbers::pi;
constexpr double kClose = 1e-9;

const SolidBody kBody{3.0, 1.0, 0.75};

struct Mesh {
    std::vector<float> xyz;
    std::vector<std::uint32_t> corners;

    std::uint32_t vertex(double x, double y, double z) {
        xyz.insert(xyz.end(), {float(x), float(y), float(z)});
        return static_cast<std::uint32_t>(xyz.size() / 3 - 1);
    }
    void triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) { corners.insert(corners.end(), {a, b, c}); }
    void quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
        triangle(a, b, c);
        triangle(a, c, d);
    }
    // A level floor at height y.
    Mesh& floor(double x0, double z0, double x1, double z1, double y) {
        quad(vertex(x0, y, z0), vertex(x1, y, z0), vertex(x1, y, z1), vertex(x0, y, z1));
        return *this;
    }
    // A box: its six faces.
    Mesh& box(double x0, double y0, double z0, double x1, double y1, double z1) {
        const std::uint32_t v[8] = {vertex(x0, y0, z0), vertex(x1, y0, z0), vertex(x1, y0, z1), vertex(x0, y0, z1),
                                    vertex(x0, y1, z0), vertex(x1, y1, z0), vertex(x1, y1, z1), vertex(x0, y1, z1)};
        quad(v[0], v[1], v[2], v[3]), quad(v[4], v[5], v[6], v[7]);
        quad(v[0], v[1], v[5], v[4]), quad(v[3], v[2], v[6], v[7]);
        quad(v[0], v[3], v[7], v[4]), quad(v[1], v[2], v[6], v[5]);
        return *this;
    }
    // One quad in the plane x = const: a wall with no thickness.
    Mesh& thinWallX(double x, double z0, double z1, double y0, double y1) {
        quad(vertex(x, y0, z0), vertex(x, y0, z1), vertex(x, y1, z1), vertex(x, y1, z0));
        return *this;
    }
    std::shared_ptr<const SolidModel> model() const { return std::make_shared<const SolidModel>(xyz, corners); }
};

SolidWorld worldOf(const Mesh& mesh) { return SolidWorld({{mesh.model(), 0.0, 0.0, 0.0, 0.0}}); }

CameraState eyeAt(double x, double z, double feet = 0.0) {
    CameraState state;
    state.eyeX = x;
    state.eyeZ = z;
    state.feetHeight = feet;
    return state;
}

WalkArea wideArea() {
    WalkArea area;
    area.walkRadius = 1000.0;
    return area;
}

// `cycles` idle cycles, the drag held: the speed set again before each.
void walk(CameraState& state, const SolidWorld& world, double yaw, double speed, int cycles,
          const SolidBody& body = kBody) {
    const WalkArea area = wideArea();
    state.yaw = yaw;
    for (int i = 0; i < cycles; ++i) {
        state.forwardSpeed = speed;
        advanceWalker(state, area, world, body);
    }
}

// ---------------------------------------------------------------------------
// Ground: slopes and stairs.

Mesh ramp() {
    Mesh m;
    m.floor(-10, -5, 0, 5, 0);
    m.quad(m.vertex(0, 0, -5), m.vertex(10, 5, -5), m.vertex(10, 5, 5), m.vertex(0, 0, 5));  // slope 1 in 2
    m.floor(10, -5, 20, 5, 5);
    return m;
}

// `count` steps of `rise`, `tread` deep, as stacked boxes from x = 2; the
// top step runs on 2 further.
Mesh stair(double rise, double tread = 2.0, int count = 4) {
    Mesh m;
    m.floor(-10, -5, 14, 5, 0);
    const double end = 2.0 + tread * count + 2.0;
    for (int i = 1; i <= count; ++i) m.box(2.0 + tread * (i - 1), 0, -5, end, rise * i, 5);
    return m;
}

struct GroundCase {
    const char* name;
    Mesh mesh;
    double startX, speed;
    int cycles;
    double endX, endFeet;
};

TEST(Walker, FollowsGroundUpSlopesAndStairsAndStopsAtHighSteps) {
    const GroundCase cases[] = {
        // 44 cycles of 0.5 from -5: x 17 on the plateau at 5.
        {"ramp climbed", ramp(), -5.0, 0.5, 44, 17.0, 5.0},
        {"ramp walked down", ramp(), 17.0, -0.5, 44, -5.0, 0.0},
        // x 9 is on the fourth step, 4 x 0.9 high.
        {"stair of 0.9 climbed", stair(0.9), 0.0, 0.25, 36, 9.0, 3.6},
        // The first riser, at x 2, reaches 1.2 > step: the body stops a
        // radius short of it, at 1.25, and the feet stay on the floor.
        {"stair of 1.2 refused", stair(1.2), 0.0, 0.25, 36, 1.25, 0.0},
        // Steep and fine: within the radius ahead the riser after next ends
        // exactly one step above the feet, which is no wall.
        {"stair of 0.5 on treads of 0.6 climbed", stair(0.5, 0.6, 9), 0.0, 0.3, 28, 8.4, 4.5},
        // The floor ends at 5: the step to 6 has nothing under it.
        {"step into nothing refused", Mesh().floor(-5, -5, 5, 5, 0), 0.0, 1.0, 10, 5.0, 0.0},
    };
    for (const GroundCase& c : cases) {
        SCOPED_TRACE(c.name);
        const SolidWorld world = worldOf(c.mesh);
        CameraState state = eyeAt(c.startX, 0.0);
        ASSERT_TRUE(standOnGround(state, world));
        walk(state, world, kPlusX, c.speed, c.cycles);
        EXPECT_NEAR(state.eyeX, c.endX, kClose);
        EXPECT_NEAR(state.eyeZ, 0.0, kClose);
        EXPECT_NEAR(state.feetHeight, c.endFeet, 1e-5);
    }
}

TEST(Walker, RefusedStepStaysAndStopsTheEye) {
    const SolidWorld world = worldOf(stair(1.2));
    CameraState state = eyeAt(1.25, 0.0);
    state.yaw = kPlusX;
    state.forwardSpeed = 0.25;
    state.yawRate = 0.01;
    const WalkArea area = wideArea();
    advanceWalker(state, area, world, kBody);
    EXPECT_EQ(state.eyeX, 1.25);
    EXPECT_EQ(state.forwardSpeed, 0.0);
    EXPECT_NEAR(state.yaw, kPlusX + 0.01, kClose);  // turning goes on
}

// ---------------------------------------------------------------------------
// Walls: thin quads, gaps and doorways, the near plane.

struct WallCase {
    double speed;
    double startX, yaw;
    double endX;
};

TEST(Walker, NeverCrossesAThinTwoSidedWallAtAnySpeed) {
    Mesh mesh;
    mesh.floor(-40, -10, 40, 10, 0).thinWallX(5, -5, 5, -1, 10);
    const SolidWorld world = worldOf(mesh);
    // Pressed again each cycle, the eye takes whole steps until the next
    // would bring it within the radius, 0.75, of the wall at 5; a step of 20
    // reaches past the wall from the start and is refused every time.
    const WallCase cases[] = {{0.5, 0, kPlusX, 4.0},   {3, 0, kPlusX, 3.0},   {20, 0, kPlusX, 0.0},
                              {0.5, 10, kMinusX, 6.0}, {3, 10, kMinusX, 7.0}, {20, 10, kMinusX, 10.0}};
    for (const WallCase& c : cases) {
        SCOPED_TRACE("speed " + std::to_string(c.speed) + " from x " + std::to_string(c.startX));
        CameraState state = eyeAt(c.startX, 0.0);
        const double side = c.startX < 5 ? -1.0 : 1.0;
        for (int i = 0; i < 40; ++i) {
            walk(state, world, c.yaw, c.speed, 1);
            ASSERT_GE(side * (state.eyeX - 5.0), kBody.radius - kClose) << "cycle " << i;
        }
        EXPECT_NEAR(state.eyeX, c.endX, kClose);
        EXPECT_NEAR(state.eyeZ, 0.0, kClose);
    }
}

TEST(Walker, PassesAGapWiderThanTheBodyOnlyStraightOn) {
    struct Gap {
        double width;
        bool passes;
    };
    for (const Gap gap : {Gap{1.4, false}, Gap{2.0, true}, Gap{1.5 - 1e-3, false}}) {
        SCOPED_TRACE("gap " + std::to_string(gap.width));
        Mesh mesh;
        mesh.floor(-20, -20, 20, 20, 0);
        mesh.box(5, 0, -10, 5.2, 5, -gap.width / 2).box(5, 0, gap.width / 2, 5.2, 5, 10);
        mesh.floor(5, -10, 5.2, 10, 5);  // lintel above the gap
        const SolidWorld world = worldOf(mesh);
        for (const double speed : {0.5, 3.0}) {
            CameraState state = eyeAt(0.0, 0.0);
            walk(state, world, kPlusX, speed, 6 / speed + 1);
            // Refused, it gets no nearer the gap than where the body meets
            // the walls' near corners.
            const double half = gap.width / 2;
            if (gap.passes)
                EXPECT_GT(state.eyeX, 6.0);
            else
                EXPECT_LE(state.eyeX, 5.0 - std::sqrt(kBody.radius * kBody.radius - half * half) + kClose);
        }
    }
}

// The viewer's near plane with solid: its corners lie inside the body for
// every screen up to 21:9, and no walk brings a wall nearer than the body.
TEST(Walker, KeepsWallsFartherThanTheNearPlanesCorners) {
    const double plane = solidNearPlane(kBody.radius);
    for (const double aspect : {4.0 / 3.0, 16.0 / 9.0, 21.0 / 9.0}) {
        const double t = std::tan(22.5 * std::numbers::pi / 180.0);
        EXPECT_LT(plane * std::sqrt(1.0 + t * t * (1.0 + aspect * aspect)), kBody.radius);
    }
    Mesh mesh;
    mesh.floor(-20, -20, 20, 20, 0).box(3, 0, -5, 4, 6, 5);
    const SolidWorld world = worldOf(mesh);
    for (const double yaw : {kPlusX, kPlusX - 0.5, kPlusX + 1.2, kPlusX - 1.5}) {
        for (const double speed : {0.1, 0.7, 4.0}) {
            CameraState state = eyeAt(0.0, 0.0);
            for (int i = 0; i < 60; ++i) {
                walk(state, world, yaw, speed, 1);
                ASSERT_GE(world.clearance(state.eyeX, state.eyeZ, state.feetHeight, kBody, 10.0),
                          kBody.radius - kClose);
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Edges, placements, starts.

TEST(Walker, FallsOffAHighEdgeOverSeveralCycles) {
    Mesh mesh;
    mesh.box(-10, 0, -5, 0, 4, 5).floor(0, -5, 10, 5, 0);  // a ledge 4 high, the floor below
    const SolidWorld world = worldOf(mesh);
    CameraState state = eyeAt(-0.2, 0.0);
    ASSERT_TRUE(standOnGround(state, world));
    ASSERT_EQ(state.feetHeight, 4.0);
    walk(state, world, kPlusX, 0.5, 1);  // over the edge, at 0.3
    std::vector<double> heights{state.feetHeight};
    for (int i = 0; i < 30 && state.feetHeight > 0.0; ++i) {
        walk(state, world, kPlusX, 0.0, 1);
        heights.push_back(state.feetHeight);
    }
    EXPECT_NEAR(state.eyeX, 0.3, kClose);
    EXPECT_EQ(state.feetHeight, 0.0);
    EXPECT_EQ(state.fallSpeed, 0.0);
    ASSERT_GE(heights.size(), 5u) << "a cut, not a fall";
    for (std::size_t i = 2; i + 1 < heights.size(); ++i)  // faster each cycle until it lands
        EXPECT_GT(heights[i - 1] - heights[i], heights[i - 2] - heights[i - 1]);
}

TEST(Walker, CollidesWithAPlacementWhereItIsDrawn) {
    // A wall 0.2 thick along z, 6 long, 5 high, in its own axes.
    Mesh wall;
    wall.box(-0.1, 0, -3, 0.1, 5, 3);
    Mesh ground;
    ground.floor(-30, -30, 30, 30, 0);
    struct Case {
        const char* name;
        double turn, raise;
        double x, z, yaw;  // start and direction
        bool blocked;
    };
    // Turned 90 degrees the wall runs along x, from 7 to 13 at z 0.
    const Case cases[] = {
        {"turned wall met across its new line", 90, 2, 12, -5, kPlusZ, true},
        {"turned wall not where the unturned one would be", 90, 2, 0, 2, kPlusX, false},
        {"unturned wall met", 0, 2, 0, 2, kPlusX, true},
        {"raised above the head: walked under", 90, 4.5, 12, -5, kPlusZ, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SolidWorld world({{ground.model(), 0, 0, 0, 0}, {wall.model(), 10, c.raise, 0, c.turn}});
        CameraState state = eyeAt(c.x, c.z);
        walk(state, world, c.yaw, 0.5, 40);
        const double travelled = std::hypot(state.eyeX - c.x, state.eyeZ - c.z);
        if (c.blocked)
            EXPECT_NEAR(travelled, c.yaw == kPlusZ ? 5 - 0.1 - 0.75 : 10 - 0.1 - 0.75, 0.5);
        else
            EXPECT_NEAR(travelled, 20.0, kClose);
    }
    // A floor turned 45 degrees and raised: stood on where it is drawn.
    Mesh square;
    square.floor(-1, -1, 1, 1, 0);
    const SolidWorld world({{square.model(), 5, 0.5, 0, 45}});
    EXPECT_NEAR(world.groundBelow(5 + 1.4, 0, 10).value_or(-1), 0.5, kClose);   // a corner turned onto +x
    EXPECT_FALSE(world.groundBelow(5 + 0.9, 0.9, 10).has_value());              // an unturned corner
}

TEST(Walker, StartTooCloseToAWallCanWalkAwayButNoNearer) {
    Mesh mesh;
    mesh.floor(-20, -20, 20, 20, 0).box(0, 0, -5, 0.2, 5, 5);
    const SolidWorld world = worldOf(mesh);
    struct Case {
        const char* name;
        double yaw;
        double endX, endZ;
    };
    const Case cases[] = {
        {"away", kMinusX, -0.3 - 2.0, 0.0},
        {"along it, no closer", kPlusZ, -0.3, 2.0},
        {"into it", kPlusX, -0.3, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CameraState state = eyeAt(-0.3, 0.0);
        ASSERT_LT(world.clearance(state.eyeX, state.eyeZ, 0.0, kBody, 10.0), kBody.radius);
        walk(state, world, c.yaw, 0.25, 8);
        EXPECT_NEAR(state.eyeX, c.endX, kClose);
        EXPECT_NEAR(state.eyeZ, c.endZ, kClose);
    }
    // Inside the wall (a live edit put it there): out the near side.
    CameraState state = eyeAt(0.1, 0.0);
    walk(state, world, kMinusX, 0.25, 8);
    EXPECT_NEAR(state.eyeX, 0.1 - 2.0, kClose);
}

TEST(Walker, FallsWhenTheFloorGoesAndIsNotTrappedWithoutOne) {
    Mesh low;
    low.floor(-20, -20, 20, 20, 0);
    const SolidWorld world = worldOf(low);
    CameraState state = eyeAt(0, 0, 6.0);  // the floor it stood on at 6 was removed
    walk(state, world, kPlusX, 0.0, 40);
    EXPECT_EQ(state.feetHeight, 0.0);

    // Above no surface at all: it stays up, and can step onto one.
    Mesh island;
    island.floor(2, -1, 6, 1, 0);
    const SolidWorld islandWorld = worldOf(island);
    state = eyeAt(0.0, 0.0, 3.0);
    walk(state, islandWorld, kPlusX, 0.0, 3);
    EXPECT_EQ(state.feetHeight, 3.0);
    walk(state, islandWorld, kPlusX, 0.5, 8);
    EXPECT_NEAR(state.eyeX, 4.0, kClose);
    walk(state, islandWorld, kPlusX, 0.0, 30);
    EXPECT_EQ(state.feetHeight, 0.0);
}

// ---------------------------------------------------------------------------
// The model's triangles and the cache.

TEST(SolidModel, TakesTheTrianglesTheFrameDraws) {
    Model3DS model;
    MeshObject mesh;
    // Four vertices, the last without a normal (never drawn).
    mesh.vertices = {0, 2, 0, 4, 2, 0, 0, 2, 4, 9, 9, 9};
    mesh.normals = {0, 1, 0, 0, 1, 0, 0, 1, 0};
    mesh.faceIndices = {0, 1, 2, 0, 1, 3};
    mesh.faceGroups["a"] = {0, 2, 1};     // expanded: vertex numbers
    mesh.faceGroups["b"] = {0, 1, 3, 0};  // names the unnormalled vertex; a stray number
    model.meshes.push_back(std::move(mesh));
    const auto solid = SolidModel::fromModel(model);
    EXPECT_EQ(solid->triangleCount(), 1u);
    const SolidWorld world({{solid, 0, 0, 0, 0}});
    EXPECT_NEAR(world.groundBelow(1, 1, 5).value_or(-1), 2.0, kClose);
    EXPECT_FALSE(world.groundBelow(1, 1, 1.5).has_value());  // above the limit: not a surface
    EXPECT_FALSE(world.groundBelow(3, 3, 5).has_value());

    SolidModelCache cache;
    const auto first = cache.get(model);
    EXPECT_EQ(cache.get(model), first);  // built once
    cache.forget(&model);
    model.meshes[0].faceGroups["b"] = {0, 1, 2};
    EXPECT_NE(cache.get(model), first);
    EXPECT_EQ(cache.get(model)->triangleCount(), 2u);
}

// A heap of copies in one spot: 300 triangles with corners of their own,
// copies of three faces with their corners in every order, within a cell
// or two of a grid over a field of small tiles. A query there meets each
// face a few times at most, not every copy: a model of a million copies is
// walked on as fast as one of three faces.
TEST(SolidModel, AQueryMeetsAHeapOfCopiesAsTheFacesItHolds) {
    Mesh mesh;
    mesh.floor(-20, -20, 20, 20, 0);
    for (int x = -19; x < 20; x += 2)  // 400 small tiles, 0.5 high: the grid's cells come out about 2 wide
        for (int z = -19; z < 20; z += 2)
            mesh.triangle(mesh.vertex(x, 0.5, z), mesh.vertex(x + 0.4, 0.5, z), mesh.vertex(x, 0.5, z + 0.4));
    const double faces[3][3][3] = {{{10.1, 0, 10.1}, {10.5, 3, 10.1}, {10.1, 3, 10.5}},    // a slope
                                   {{10.1, 1, 10.1}, {10.5, 1, 10.1}, {10.1, 1, 10.5}},    // a level face
                                   {{10.3, 0, 10.1}, {10.3, 2, 10.5}, {10.3, 2, 10.1}}};  // a wall
    const int orders[6][3] = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}, {1, 0, 2}, {0, 2, 1}};
    for (int i = 0; i < 300; ++i) {
        const auto& face = faces[i % 3];
        const auto& order = orders[i / 3 % 6];
        std::uint32_t corner[3];
        for (int k = 0; k < 3; ++k) {
            const double* at = face[order[k]];
            corner[k] = mesh.vertex(at[0], at[1], at[2]);
        }
        mesh.triangle(corner[0], corner[1], corner[2]);
    }
    const auto model = mesh.model();
    ASSERT_EQ(model->triangleCount(), 2u + 400u + 300u);
    const SolidWorld world({{model, 0, 0, 0, 0}});

    // Each query's faces: the heap's three, the floor's two and the tiles
    // nearby, each met once for every cell of the query's that lists it
    // (about 10 here); with the copies kept, 300 more.
    constexpr std::size_t kMost = 40;
    struct Query {
        const char* what;
        std::function<void()> run;
    };
    const Query queries[] = {
        {"ground", [&] { EXPECT_NEAR(world.groundBelow(10.2, 10.2, 1.2).value_or(-1), 1.0, 1e-6); }},
        {"clearance", [&] { EXPECT_LT(world.clearance(9.5, 10.2, 0.0, kBody, 1.0), 1.0); }},
        {"move", [&] { EXPECT_FALSE(world.moveClear(9.3, 10.2, 0.0, 9.8, 10.2, 0.0, kBody)); }},
    };
    for (const Query& q : queries) {
        const std::size_t before = world.facesMet();
        q.run();
        EXPECT_GT(world.facesMet(), before) << q.what;  // the count counts
        EXPECT_LE(world.facesMet() - before, kMost) << q.what;
    }
}

// ---------------------------------------------------------------------------
// Hostile meshes and input: no crash, no hang, never NaN.

void expectSane(const CameraState& state) {
    EXPECT_TRUE(std::isfinite(state.eyeX));
    EXPECT_TRUE(std::isfinite(state.eyeZ));
    EXPECT_TRUE(std::isfinite(state.feetHeight));
    EXPECT_TRUE(std::isfinite(state.fallSpeed));
}

TEST(Walker, HostileMeshesNeitherHangNorPoisonTheEye) {
    const float nan = std::nanf("");
    Mesh hostile;
    hostile.floor(-50, -50, 50, 50, 0);
    hostile.triangle(hostile.vertex(nan, 0, 0), hostile.vertex(1, nan, 1), hostile.vertex(2, 0, nan));
    hostile.triangle(hostile.vertex(1, 1, 1), hostile.vertex(1, 1, 1), hostile.vertex(1, 1, 1));  // zero area
    hostile.triangle(hostile.vertex(3, 0, 3), hostile.vertex(4, 0, 4), hostile.vertex(5, 0, 5));  // a line
    hostile.triangle(hostile.vertex(-1e30, 0.5, -1e30), hostile.vertex(1e30, 0.5, -1e30), hostile.vertex(0, 0.5, 1e30));
    hostile.triangle(hostile.vertex(1e30, 1e30, 1e30), hostile.vertex(-1e30, -1e30, 1e30), hostile.vertex(0, 0, -1e30));
    // A heap in one spot, sharing three corners (see the heap test below for
    // what a query there costs).
    const std::uint32_t a = hostile.vertex(10, 0, 10), b = hostile.vertex(11, 3, 10), c = hostile.vertex(10, 3, 11);
    for (int i = 0; i < 300; ++i) hostile.triangle(a, b, c);
    const auto model = hostile.model();
    EXPECT_EQ(model->triangleCount(), 2u + 2u + 300u);  // the floor, the two huge ones and the heap

    const SolidWorld world({{model, 0, 0, 0, 0}, {model, 1e30, 0, 0, 33}, {model, std::nan(""), 0, 0, 0}});
    for (const double yaw : {0.0, 0.785398, kPlusX, 2.0}) {
        for (const double speed : {0.5, 3.0, 20.0, 1e30}) {
            CameraState state = eyeAt(8, 8);
            standOnGround(state, world);
            walk(state, world, yaw, speed, 4);
            expectSane(state);
        }
    }
    CameraState state = eyeAt(0, 0);
    walk(state, world, std::nan(""), 1.0, 2);
    walk(state, world, kPlusX, std::nan(""), 2);
    walk(state, world, kPlusX, 1.0, 2, {std::nan(""), std::nan(""), std::nan("")});
    state.feetHeight = std::nan("");
    walk(state, world, kPlusX, 1.0, 2);
    expectSane(state);
}

}  // namespace
