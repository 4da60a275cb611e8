// The terrain: a grass plain, flat well beyond where the eye may walk, ringed
// by a ridge of hills that hides the terrain's far edge from every point of
// the walk area. Behind the ridge the ground falls back to the plain's level,
// always below the crest in front of it, and runs on to the edge.
#include <cmath>
#include <numbers>

#include "tools/demo_scene/scene_models.h"

namespace scene {

namespace {

constexpr float kGround = -1.0f;     // the plain, drawn one unit up
constexpr float kFlatRadius = 190.0f;
constexpr float kFallWidth = 260.0f; // from the crest back down to the plain
constexpr float kGrassTile = 16.0f;

// Grid lines: ten apart over the plain, wider apart further out.
std::vector<float> gridLines() {
    std::vector<float> half;
    for (float v = 0.0f; v <= 200.0f; v += 10.0f) half.push_back(v);
    for (float v = 225.0f; v <= 550.0f; v += 25.0f) half.push_back(v);
    for (float v : {620.0f, 720.0f, 900.0f, 1200.0f}) half.push_back(v);
    std::vector<float> lines;
    for (auto it = half.rbegin(); it != half.rend(); ++it) lines.push_back(-*it);
    lines.insert(lines.end(), half.begin() + 1, half.end());
    return lines;
}

float crestRadius(float angle) { return 370.0f + 50.0f * std::sin(2.0f * angle + 0.7f); }
float crestHeight(float angle) {
    return 38.0f + 14.0f * std::sin(3.0f * angle + 1.0f) + 9.0f * std::sin(7.0f * angle + 2.5f);
}

}  // namespace

float terrainHeight(float x, float z) {
    const float r = std::sqrt(x * x + z * z);
    if (r <= kFlatRadius) return kGround;
    const float angle = std::atan2(z, x);
    const float crest = crestRadius(angle), top = crestHeight(angle);
    float rise;
    if (r < crest) {
        const float t = std::sin(0.5f * kPi * (r - kFlatRadius) / (crest - kFlatRadius));
        rise = t * t;
    } else if (r < crest + kFallWidth) {
        const float t = std::cos(0.5f * kPi * (r - crest) / kFallWidth);
        rise = t * t;
    } else {
        rise = 0.0f;
    }
    return kGround + top * rise;
}

Model terrainModel() {
    Model model;
    MaterialDef grass;
    grass.name = "grass";
    grass.ambient = {255, 255, 255};
    grass.diffuse = {255, 255, 255};
    grass.specular = {20, 25, 20};
    grass.shininess = 5;
    grass.strength = 10;
    grass.map = "grass.bmp";
    const int material = model.material(grass);

    const std::vector<float> lines = gridLines();
    const int n = int(lines.size()) - 1;
    Mesh& mesh = model.mesh("land");
    // s runs along z and t along x, which the facing puts the right way up.
    surface(mesh, material, n, n,
            [&](float s, float t) {
                const float z = lines[std::size_t(std::lround(s * float(n)))];
                const float x = lines[std::size_t(std::lround(t * float(n)))];
                return SurfacePoint{{x, terrainHeight(x, z), z}, x / kGrassTile, z / kGrassTile};
            },
            constantFacing({0, 1, 0}));
    return model;
}

}  // namespace scene
