// The three storage tanks: a painted cylindrical shell with the tank's
// number, a shallow cone roof with a vent, stiffening rings, a roof railing
// and a ladder, inside a low concrete bund on a concrete pad. Each tank is
// centred on its origin and stays inside the 20 x 20 square kept free for it.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "tools/demo_scene/scene_models.h"

namespace scene {

namespace {

constexpr int kSegments = 48;

struct TankLook {
    float radius;
    float height;
    float ladderAngle;  // where the ladder runs up, radians round y
    float numberAngle;  // where the painted number faces
};

// Numbers face the middle of the site, where the viewer starts (the tanks
// stand at (-20, -30), (-20, 10) and (30, 10)); ladders sit off to one side.
const TankLook kLooks[3] = {
    {6.5f, 14.0f, -2.1f, -0.93f},
    {6.0f, 16.5f, -1.2f, 0.0f},
    {7.0f, 11.5f, 1.9f, 3.14f},
};

// A point on a circle round the y axis; the angle grows anticlockwise seen
// from above, so painted writing reads left to right from outside.
Vec3 onCircle(float radius, float angle, float y) {
    return {radius * std::cos(angle), y, -radius * std::sin(angle)};
}

void verticalBand(Mesh& mesh, int material, float radius, float y0, float y1, int rows,
                  float uScale = 0.0f, float uShift = 0.0f) {
    surface(mesh, material, rows, kSegments,
            [=](float s, float t) {
                const float a = 2.0f * kPi * t, y = y0 + (y1 - y0) * s;
                return SurfacePoint{onCircle(radius, a, y), uScale * t + uShift, s};
            },
            awayFromAxis(0.0f, 0.0f));
}

// A ring between two radii, each at its own height, facing up or down.
void annulus(Mesh& mesh, int material, float r0, float y0, float r1, float y1, bool up) {
    surface(mesh, material, 1, kSegments,
            [=](float s, float t) {
                const float a = 2.0f * kPi * t;
                return SurfacePoint{onCircle(r0 + (r1 - r0) * s, a, y0 + (y1 - y0) * s), 0.0f, 0.0f};
            },
            constantFacing({0, up ? 1.0f : -1.0f, 0}));
}

// A thin straight bar from a to b with a square section of half size `half`.
void bar(Mesh& mesh, int material, Vec3 a, Vec3 b, float half) {
    const Vec3 d = b - a;
    const float length = std::sqrt(dot(d, d));
    const Vec3 along = d * (1.0f / length);
    const Vec3 helper = std::abs(along.y) < 0.9f ? Vec3{0, 1, 0} : Vec3{1, 0, 0};
    Vec3 side = cross(helper, along);
    side = side * (1.0f / std::sqrt(dot(side, side)));
    const Vec3 other = cross(along, side);
    box(mesh, material, (a + b) * 0.5f, {length / 2, half, half}, true, along, side, other);
}

}  // namespace

Model tankModel(int number) {
    const TankLook& look = kLooks[std::clamp(number, 1, 3) - 1];
    const float r = look.radius, h = look.height;
    Model model;

    MaterialDef shell;
    shell.name = "tank shell";
    shell.ambient = {255, 255, 255};
    shell.diffuse = {255, 255, 255};
    shell.specular = {200, 200, 200};
    shell.shininess = 35;
    shell.strength = 45;
    shell.map = "tank" + std::to_string(number) + ".tga";
    MaterialDef roof;
    roof.name = "tank roof";
    roof.ambient = {150, 152, 155};
    roof.diffuse = {175, 178, 182};
    roof.specular = {255, 255, 255};
    roof.shininess = 50;
    roof.strength = 70;
    MaterialDef steel;
    steel.name = "steelwork";
    steel.ambient = {70, 75, 80};
    steel.diffuse = {95, 100, 108};
    steel.specular = {180, 180, 180};
    steel.shininess = 40;
    steel.strength = 60;
    MaterialDef concrete;
    concrete.name = "concrete";
    concrete.ambient = {255, 255, 255};
    concrete.diffuse = {255, 255, 255};
    concrete.specular = {30, 30, 30};
    concrete.shininess = 5;
    concrete.strength = 10;
    concrete.map = "concrete.bmp";
    const int shellMat = model.material(shell), roofMat = model.material(roof);
    const int steelMat = model.material(steel), concreteMat = model.material(concrete);

    // Shell and roof. The picture covers half the circumference, number in
    // its middle; shifting u turns the number towards `numberAngle`.
    Mesh& body = model.mesh("tank");
    const float turns = look.numberAngle / (2.0f * kPi);
    verticalBand(body, shellMat, r, 0.0f, h, 4, 2.0f, 0.5f - 2.0f * turns);
    const float rise = 0.18f * r, vent = 0.7f;
    auto roofY = [=](float radius) { return h + rise * (1.0f - radius / r); };
    annulus(body, roofMat, r + 0.05f, h - 0.02f, vent, roofY(vent), true);
    verticalBand(body, roofMat, vent, roofY(vent), roofY(vent) + 0.6f, 1);
    std::vector<Vec3> cap;
    for (int i = 0; i < kSegments; ++i)
        cap.push_back(onCircle(vent, 2.0f * kPi * float(i) / kSegments, roofY(vent) + 0.6f));
    polygon(body, roofMat, cap, {0, 1, 0}, [](Vec3) { return std::array<float, 2>{0, 0}; });

    Mesh& fittings = model.mesh("fittings");
    // Stiffening rings round the shell.
    for (float at : {0.34f, 0.67f}) {
        const float y0 = h * at, y1 = y0 + 0.25f, ring = r + 0.12f;
        verticalBand(fittings, steelMat, ring, y0, y1, 1);
        annulus(fittings, steelMat, r, y1, ring, y1, true);
        annulus(fittings, steelMat, r, y0, ring, y0, false);
    }
    // Railing round the roof edge.
    constexpr int kPosts = 16;
    const float railR = r - 0.15f, railTop = h + 1.1f, railMid = h + 0.55f;
    for (int i = 0; i < kPosts; ++i) {
        const float a = 2.0f * kPi * float(i) / kPosts, b = 2.0f * kPi * float(i + 1) / kPosts;
        bar(fittings, steelMat, onCircle(railR, a, roofY(railR) - 0.05f), onCircle(railR, a, railTop), 0.04f);
        bar(fittings, steelMat, onCircle(railR, a, railTop), onCircle(railR, b, railTop), 0.04f);
        bar(fittings, steelMat, onCircle(railR, a, railMid), onCircle(railR, b, railMid), 0.03f);
    }
    // The ladder: two stiles standing off the shell, rungs between them.
    const float ladderR = r + 0.45f, spread = 0.32f / ladderR;
    const Vec3 left0 = onCircle(ladderR, look.ladderAngle - spread, 0.0f);
    const Vec3 right0 = onCircle(ladderR, look.ladderAngle + spread, 0.0f);
    const Vec3 up{0, railTop, 0};
    bar(fittings, steelMat, left0, left0 + up, 0.05f);
    bar(fittings, steelMat, right0, right0 + up, 0.05f);
    for (float y = 0.4f; y < railTop; y += 0.4f) bar(fittings, steelMat, left0 + Vec3{0, y, 0}, right0 + Vec3{0, y, 0}, 0.025f);
    for (float y = 2.0f; y < h; y += 4.0f) {  // brackets to the shell
        bar(fittings, steelMat, onCircle(r, look.ladderAngle - spread, y), left0 + Vec3{0, y, 0}, 0.04f);
        bar(fittings, steelMat, onCircle(r, look.ladderAngle + spread, y), right0 + Vec3{0, y, 0}, 0.04f);
    }

    // Concrete pad and bund wall, within the tank's 20 x 20 square.
    Mesh& bund = model.mesh("bund");
    constexpr float kOuter = 9.5f, kWall = 0.3f, kWallHeight = 0.8f, kPadTile = 4.0f;
    const float pad = kOuter - kWall;
    surface(bund, concreteMat, 8, 8,
            [=](float s, float t) {
                const float x = -pad + 2 * pad * t, z = -pad + 2 * pad * s;
                return SurfacePoint{{x, 0.03f, z}, x / kPadTile, z / kPadTile};
            },
            constantFacing({0, 1, 0}));
    const float mid = kOuter - kWall / 2, wy = (kWallHeight - 0.1f) / 2;
    box(bund, concreteMat, {0, wy, mid}, {kOuter, kWallHeight / 2 + 0.05f, kWall / 2}, false);
    box(bund, concreteMat, {0, wy, -mid}, {kOuter, kWallHeight / 2 + 0.05f, kWall / 2}, false);
    box(bund, concreteMat, {mid, wy, 0}, {kWall / 2, kWallHeight / 2 + 0.05f, kOuter - kWall}, false);
    box(bund, concreteMat, {-mid, wy, 0}, {kWall / 2, kWallHeight / 2 + 0.05f, kOuter - kWall}, false);
    return model;
}

}  // namespace scene
