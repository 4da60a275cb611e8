// The five road pieces. Every piece is a flat asphalt surface with white
// markings laid a hair above it as separate faces; the asphalt is split into
// cells of about two units so that lighting from the nearby lamp varies
// smoothly. Texture coordinates are the piece's own x and z over five, so
// pieces placed end to end continue the same asphalt grain.
#include <cmath>
#include <numbers>

#include "tools/demo_scene/scene_models.h"

namespace scene {

namespace {

constexpr float kAsphaltTile = 5.0f;
constexpr float kLineWidth = 0.25f;
constexpr float kEdgeLineOuter = 4.75f;                  // |x| of the edge lines' outer side
constexpr float kEdgeLineInner = kEdgeLineOuter - kLineWidth;
constexpr float kDash = 3.0f;                            // centre dashes: 3 on, 3 off
constexpr float kCornerRadius = 2.0f;   // asphalt kerb round corners


struct RoadMaterials {
    int asphalt;
    int paint;
};

RoadMaterials roadMaterials(Model& model) {
    MaterialDef asphalt;
    asphalt.name = "asphalt";
    asphalt.ambient = {255, 255, 255};
    asphalt.diffuse = {255, 255, 255};
    asphalt.specular = {40, 40, 40};
    asphalt.shininess = 10;
    asphalt.strength = 20;
    asphalt.map = "asphalt.tga";
    MaterialDef paint;
    paint.name = "road paint";
    paint.ambient = {235, 235, 225};
    paint.diffuse = {235, 235, 225};
    paint.specular = {90, 90, 90};
    paint.shininess = 25;
    paint.strength = 40;
    return {model.material(asphalt), model.material(paint)};
}

SurfacePoint flatPoint(float x, float y, float z) { return {{x, y, z}, x / kAsphaltTile, z / kAsphaltTile}; }

// A flat rectangle facing up, split into cells no longer than `cell`.
void flatRect(Mesh& mesh, int material, float x0, float x1, float z0, float z1, float y, float cell = 2.0f) {
    const int nx = std::max(1, int(std::ceil((x1 - x0) / cell - 0.01f)));
    const int nz = std::max(1, int(std::ceil((z1 - z0) / cell - 0.01f)));
    surface(mesh, material, nx, nz,
            [=](float s, float t) { return flatPoint(x0 + (x1 - x0) * s, y, z0 + (z1 - z0) * t); },
            constantFacing(kUp));
}

// A flat ring sector round (cx, cz): radius r0 to r1, angle a0 to a1.
void flatArc(Mesh& mesh, int material, float cx, float cz, float r0, float r1, float a0, float a1, float y,
             int segments) {
    surface(mesh, material, segments, 1,
            [=](float s, float t) {
                const float a = a0 + (a1 - a0) * s, r = r0 + (r1 - r0) * t;
                return flatPoint(cx + r * std::cos(a), y, cz + r * std::sin(a));
            },
            constantFacing(kUp));
}

// Edge lines on both sides along z from z0 to z1.
void edgeLines(Mesh& mesh, int paint, float z0, float z1, float y) {
    flatRect(mesh, paint, -kEdgeLineOuter, -kEdgeLineInner, z0, z1, y, 4.0f);
    flatRect(mesh, paint, kEdgeLineInner, kEdgeLineOuter, z0, z1, y, 4.0f);
}

// Where the asphalt of the crossroads and the bend curves round a corner
// centred at (cx, cz), the angles facing the road run from `mid` - 45 to +45
// degrees.
float towardsOrigin(float cx, float cz) { return std::atan2(-cz, -cx); }

}  // namespace

Model straightRoadModel() {
    Model model;
    const RoadMaterials m = roadMaterials(model);
    Mesh& mesh = model.mesh("straight");
    const float paintY = kRoadSurface + kPaintRise;
    flatRect(mesh, m.asphalt, -kRoadHalfWidth, kRoadHalfWidth, -24.0f, 0.0f, kRoadSurface);
    edgeLines(mesh, m.paint, -24.0f, 0.0f, paintY);
    // Dashes start half a gap in from each end, so pieces laid end to end
    // keep the rhythm.
    for (float z = -kDash / 2; z - kDash > -24.0f; z -= 2 * kDash)
        flatRect(mesh, m.paint, -kLineWidth / 2, kLineWidth / 2, z - kDash, z, paintY);
    return model;
}

Model crossingModel() {
    Model model;
    const RoadMaterials m = roadMaterials(model);
    Mesh& mesh = model.mesh("crossing");
    const float paintY = kRoadSurface + kPaintRise;
    flatRect(mesh, m.asphalt, -kRoadHalfWidth, kRoadHalfWidth, -8.0f, 0.0f, kRoadSurface);
    edgeLines(mesh, m.paint, -8.0f, 0.0f, paintY);
    // Zebra bars run along the road, side by side across it.
    constexpr int kBars = 7;
    constexpr float kPitch = 1.25f, kBarWidth = 0.65f;
    for (int i = 0; i < kBars; ++i) {
        const float x = (float(i) - float(kBars - 1) / 2) * kPitch;
        flatRect(mesh, m.paint, x - kBarWidth / 2, x + kBarWidth / 2, -6.75f, -1.25f, paintY);
    }
    return model;
}

Model crossroadsModel() {
    Model model;
    const RoadMaterials m = roadMaterials(model);
    Mesh& mesh = model.mesh("crossroads");
    const float y = kRoadSurface, paintY = kRoadSurface + kPaintRise;
    const float h = 7.0f, w = kRoadHalfWidth;
    flatRect(mesh, m.asphalt, -w, w, -h, h, y);
    flatRect(mesh, m.asphalt, -h, -w, -w, w, y);
    flatRect(mesh, m.asphalt, w, h, -w, w, y);
    for (float sx : {-1.0f, 1.0f}) {
        for (float sz : {-1.0f, 1.0f}) {
            const float cx = sx * h, cz = sz * h;
            const float mid = towardsOrigin(cx, cz);
            const float a0 = mid - kPi / 4, a1 = mid + kPi / 4;
            // The corner between two arms, filled up to a rounded kerb.
            std::vector<Vec3> outline{{sx * w, y, sz * w}};
            constexpr int kSteps = 8;
            for (int i = 0; i <= kSteps; ++i) {
                const float a = a0 + (a1 - a0) * float(i) / kSteps;
                outline.push_back({cx + kCornerRadius * std::cos(a), y, cz + kCornerRadius * std::sin(a)});
            }
            // Fan from the inner corner: convex enough, every edge seen from it.
            for (std::size_t i = 1; i + 1 < outline.size(); ++i) {
                const auto va = mesh.vertex(outline[0], outline[0].x / kAsphaltTile, outline[0].z / kAsphaltTile);
                const auto vb = mesh.vertex(outline[i], outline[i].x / kAsphaltTile, outline[i].z / kAsphaltTile);
                const auto vc = mesh.vertex(outline[i + 1], outline[i + 1].x / kAsphaltTile,
                                            outline[i + 1].z / kAsphaltTile);
                mesh.triangle(m.asphalt, va, vb, vc, kUp);
            }
            // The edge lines follow the kerb round the corner.
            flatArc(mesh, m.paint, cx, cz, h - kEdgeLineOuter, h - kEdgeLineInner, a0, a1, paintY, kSteps);
        }
    }
    return model;
}

Model bendModel() {
    Model model;
    const RoadMaterials m = roadMaterials(model);
    Mesh& mesh = model.mesh("bend");
    const float paintY = kRoadSurface + kPaintRise;
    // Centred on the corner (7, 7): radius 2 meets the road's inner edge at
    // both joining sides, radius 12 its outer edge.
    const float cx = 7.0f, cz = 7.0f, a0 = kPi, a1 = 1.5f * kPi;
    const float inner = 7.0f - kRoadHalfWidth, outer = 7.0f + kRoadHalfWidth;
    flatArc(mesh, m.asphalt, cx, cz, inner, inner + 2.5f, a0, a1, kRoadSurface, 8);
    flatArc(mesh, m.asphalt, cx, cz, inner + 2.5f, inner + 5.0f, a0, a1, kRoadSurface, 10);
    flatArc(mesh, m.asphalt, cx, cz, inner + 5.0f, inner + 7.5f, a0, a1, kRoadSurface, 14);
    flatArc(mesh, m.asphalt, cx, cz, inner + 7.5f, outer, a0, a1, kRoadSurface, 16);
    flatArc(mesh, m.paint, cx, cz, 7.0f - kEdgeLineOuter, 7.0f - kEdgeLineInner, a0, a1, paintY, 8);
    flatArc(mesh, m.paint, cx, cz, 7.0f + kEdgeLineInner, 7.0f + kEdgeLineOuter, a0, a1, paintY, 16);
    // Two centre dashes with the straight's half gap at each end.
    const float r = 7.0f, arc = r * (a1 - a0);
    const float halfGap = kDash / 2 / r, dash = kDash / r;
    const float middleGap = (arc - 2 * kDash - kDash) / r;
    const float d0 = a0 + halfGap, d1 = d0 + dash + middleGap;
    flatArc(mesh, m.paint, cx, cz, r - kLineWidth / 2, r + kLineWidth / 2, d0, d0 + dash, paintY, 4);
    flatArc(mesh, m.paint, cx, cz, r - kLineWidth / 2, r + kLineWidth / 2, d1, d1 + dash, paintY, 4);
    return model;
}

Model roadEndModel() {
    Model model;
    const RoadMaterials m = roadMaterials(model);
    MaterialDef board;
    board.name = "barrier board";
    board.ambient = {255, 255, 255};
    board.diffuse = {255, 255, 255};
    board.specular = {120, 120, 120};
    board.shininess = 30;
    board.strength = 50;
    board.twoSided = true;  // a single sheet, seen from both sides
    board.map = "barrier.bmp";
    MaterialDef post;
    post.name = "barrier post";
    post.ambient = {110, 112, 115};
    post.diffuse = {150, 152, 158};
    post.specular = {230, 230, 230};
    post.shininess = 60;
    post.strength = 80;
    const int boardMaterial = model.material(board);
    const int postMaterial = model.material(post);

    Mesh& road = model.mesh("road end");
    // One step higher than the other pieces: where an end overlaps a
    // straight, its own asphalt and paint win the depth test.
    const float y = kRoadSurface + 1.5f * kPaintRise, paintY = y + kPaintRise;
    flatRect(road, m.asphalt, 0.0f, 3.0f, -kRoadHalfWidth, kRoadHalfWidth, y);
    flatRect(road, m.paint, 0.0f, 3.0f, -kEdgeLineOuter, -kEdgeLineInner, paintY, 3.0f);
    flatRect(road, m.paint, 0.0f, 3.0f, kEdgeLineInner, kEdgeLineOuter, paintY, 3.0f);
    flatRect(road, m.paint, 1.2f, 1.6f, -kEdgeLineInner, kEdgeLineInner, paintY);  // stop line

    Mesh& barrier = model.mesh("barrier");
    constexpr float kBarrierX = 0.5f, kPostHalf = 0.07f, kHeight = 1.2f;
    for (float z : {-4.6f, 0.0f, 4.6f})
        box(barrier, postMaterial, {kBarrierX, y + kHeight / 2, z}, {kPostHalf, kHeight / 2, kPostHalf}, false);
    // The board hangs on the road side of the posts, facing the traffic.
    const float bx = kBarrierX + kPostHalf + 0.01f, y0 = y + 0.6f, y1 = y + 1.1f, zs = 5.2f;
    quad(barrier, boardMaterial, {bx, y0, zs}, {bx, y0, -zs}, {bx, y1, -zs}, {bx, y1, zs}, {1, 0, 0},
         {0.0f, 0.0f, 2 * zs / 2.0f, 1.0f});
    return model;
}

}  // namespace scene
