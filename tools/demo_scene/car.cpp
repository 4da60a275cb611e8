// The car: a red saloon facing +z, 4.5 long, 1.8 wide and 1.5 high, its
// wheels on the road surface. The body and the cabin are side profiles
// extruded across the car; windows and lamps are thin panels laid just
// outside the faces they belong to.
#include <cmath>
#include <numbers>

#include "tools/demo_scene/scene_models.h"

namespace scene {

namespace {

constexpr float kOff = 0.01f;  // how far panels stand off their face

struct ProfilePoint {
    float z, y;
};

std::array<float, 2> noUv(Vec3) { return {0, 0}; }

// A convex side profile (z, y) extruded from x = -halfWidth to +halfWidth.
// `topMaterial` is used for the edges whose outward side points mostly up.
void extrude(Mesh& mesh, int material, int topMaterial, const std::vector<ProfilePoint>& profile, float halfWidth) {
    float cz = 0, cy = 0;
    for (const auto& p : profile) {
        cz += p.z;
        cy += p.y;
    }
    cz /= float(profile.size());
    cy /= float(profile.size());
    for (float side : {-1.0f, 1.0f}) {
        std::vector<Vec3> outline;
        for (const auto& p : profile) outline.push_back({side * halfWidth, p.y, p.z});
        polygon(mesh, material, outline, {side, 0, 0}, noUv);
    }
    for (std::size_t i = 0; i < profile.size(); ++i) {
        const ProfilePoint a = profile[i], b = profile[(i + 1) % profile.size()];
        const Vec3 out{0, (a.y + b.y) / 2 - cy, (a.z + b.z) / 2 - cz};
        const float dz = b.z - a.z, dy = b.y - a.y;
        const bool flatTop = std::abs(dz) > 2.0f * std::abs(dy) && out.y > 0;
        quad(mesh, flatTop ? topMaterial : material, {-halfWidth, a.y, a.z}, {halfWidth, a.y, a.z},
             {halfWidth, b.y, b.z}, {-halfWidth, b.y, b.z}, out);
    }
}

// A panel on the slanted face from (z0, y0) to (z1, y1), inset by `inset`
// along the slant and across the car, standing off towards `out`.
void slantPanel(Mesh& mesh, int material, ProfilePoint p0, ProfilePoint p1, float halfWidth, float inset, Vec3 out) {
    const float dz = p1.z - p0.z, dy = p1.y - p0.y, len = std::sqrt(dz * dz + dy * dy);
    const float ez = dz / len * inset, ey = dy / len * inset;
    const Vec3 n = out * (kOff / std::sqrt(dot(out, out)));
    const Vec3 a{-halfWidth + inset, p0.y + ey, p0.z + ez}, b{halfWidth - inset, p0.y + ey, p0.z + ez};
    const Vec3 c{halfWidth - inset, p1.y - ey, p1.z - ez}, d{-halfWidth + inset, p1.y - ey, p1.z - ez};
    quad(mesh, material, a + n, b + n, c + n, d + n, out);
}

}  // namespace

Model carModel() {
    Model model;
    MaterialDef paint;
    paint.name = "car paint";
    paint.ambient = {150, 20, 24};
    paint.diffuse = {200, 26, 30};
    paint.specular = {255, 255, 255};
    paint.shininess = 70;
    paint.strength = 90;
    MaterialDef glass;
    glass.name = "glass";
    glass.ambient = {20, 28, 40};
    glass.diffuse = {40, 55, 75};
    glass.specular = {255, 255, 255};
    glass.shininess = 85;
    glass.strength = 100;
    MaterialDef lamp;
    lamp.name = "headlamp";
    lamp.ambient = {255, 250, 220};
    lamp.diffuse = {255, 250, 220};
    lamp.specular = {255, 255, 255};
    lamp.shininess = 80;
    lamp.strength = 100;
    MaterialDef tail = lamp;
    tail.name = "tail lamp";
    tail.ambient = {180, 10, 10};
    tail.diffuse = {230, 20, 20};
    MaterialDef tyre;
    tyre.name = "tyre";
    tyre.ambient = {25, 25, 25};
    tyre.diffuse = {30, 30, 30};
    tyre.specular = {50, 50, 50};
    tyre.shininess = 10;
    tyre.strength = 30;
    MaterialDef hub;
    hub.name = "wheel hub";
    hub.ambient = {150, 150, 155};
    hub.diffuse = {190, 190, 195};
    hub.specular = {255, 255, 255};
    hub.shininess = 60;
    hub.strength = 90;
    const int paintMat = model.material(paint), glassMat = model.material(glass);
    const int lampMat = model.material(lamp), tailMat = model.material(tail);
    const int tyreMat = model.material(tyre), hubMat = model.material(hub);

    const float ground = kRoadSurface;
    Mesh& body = model.mesh("body");
    // Lower body: bumpers rounded off by bevels, bonnet a little lower than the boot.
    const std::vector<ProfilePoint> lower{{-2.25f, ground + 0.30f}, {2.25f, ground + 0.30f}, {2.25f, ground + 0.75f},
                                          {2.05f, ground + 0.92f}, {-2.1f, ground + 0.97f}, {-2.25f, ground + 0.85f}};
    extrude(body, paintMat, paintMat, lower, 0.9f);
    // Cabin: windscreen and rear window slope, roof on top.
    // The cabin's feet lie inside the body, so its floor never shows.
    const ProfilePoint rearFoot{-1.75f, ground + 0.88f}, frontFoot{0.95f, ground + 0.86f};
    const ProfilePoint roofFront{0.15f, ground + 1.5f}, roofRear{-1.35f, ground + 1.5f};
    extrude(body, paintMat, paintMat, {rearFoot, frontFoot, roofFront, roofRear}, 0.82f);
    slantPanel(body, glassMat, frontFoot, roofFront, 0.82f, 0.08f, {0, 0.55f, 0.8f});   // windscreen
    slantPanel(body, glassMat, roofRear, rearFoot, 0.82f, 0.08f, {0, 0.6f, -0.8f});     // rear window
    for (float side : {-1.0f, 1.0f}) {
        // Side windows: the cabin's side inset, split by a door pillar.
        const float x = side * (0.82f + kOff), y0 = ground + 1.02f, y1 = ground + 1.43f;
        const float pillar = -0.45f;
        auto zAt = [](ProfilePoint foot, ProfilePoint top, float y) {
            return foot.z + (top.z - foot.z) * (y - foot.y) / (top.y - foot.y);
        };
        const float front0 = zAt(frontFoot, roofFront, y0) - 0.12f, front1 = zAt(frontFoot, roofFront, y1) - 0.12f;
        const float rear0 = zAt(rearFoot, roofRear, y0) + 0.12f, rear1 = zAt(rearFoot, roofRear, y1) + 0.12f;
        polygon(body, glassMat, {{x, y0, pillar + 0.06f}, {x, y0, front0}, {x, y1, front1}, {x, y1, pillar + 0.06f}},
                {side, 0, 0}, noUv);
        polygon(body, glassMat, {{x, y0, rear0}, {x, y0, pillar - 0.06f}, {x, y1, pillar - 0.06f}, {x, y1, rear1}},
                {side, 0, 0}, noUv);
        // Lamps on the front and rear faces.
        const float inner = side * 0.5f, outer = side * 0.82f;
        quad(body, lampMat, {inner, ground + 0.55f, 2.25f + kOff}, {outer, ground + 0.55f, 2.25f + kOff},
             {outer, ground + 0.7f, 2.25f + kOff}, {inner, ground + 0.7f, 2.25f + kOff}, {0, 0, 1});
        quad(body, tailMat, {inner, ground + 0.6f, -2.25f - kOff}, {outer, ground + 0.6f, -2.25f - kOff},
             {outer, ground + 0.78f, -2.25f - kOff}, {inner, ground + 0.78f, -2.25f - kOff}, {0, 0, -1});
    }

    Mesh& wheels = model.mesh("wheels");
    constexpr float kRadius = 0.35f, kHalfTread = 0.12f;
    constexpr int kSides = 20;
    for (float sx : {-1.0f, 1.0f}) {
        for (float wz : {-1.45f, 1.45f}) {
            // Just proud of the body's side, so the wheel face shows whole.
            const float cx = sx * (0.9f + 0.04f - kHalfTread), cy = ground + kRadius;
            surface(wheels, tyreMat, 1, kSides,
                    [=](float s, float t) {
                        const float a = 2.0f * kPi * t;
                        return SurfacePoint{{cx + (2 * s - 1) * kHalfTread, cy + kRadius * std::sin(a),
                                             wz + kRadius * std::cos(a)}};
                    },
                    [=](Vec3 at) { return Vec3{0, at.y - cy, at.z - wz}; });
            for (float face : {-1.0f, 1.0f}) {
                std::vector<Vec3> rim, cap;
                const float x = cx + face * kHalfTread;
                for (int i = 0; i < kSides; ++i) {
                    const float a = 2.0f * kPi * float(i) / kSides;
                    rim.push_back({x, cy + kRadius * std::sin(a), wz + kRadius * std::cos(a)});
                    cap.push_back({x + face * kOff, cy + 0.2f * std::sin(a), wz + 0.2f * std::cos(a)});
                }
                polygon(wheels, tyreMat, rim, {face, 0, 0}, noUv);
                polygon(wheels, hubMat, cap, {face, 0, 0}, noUv);
            }
        }
    }
    return model;
}

}  // namespace scene
