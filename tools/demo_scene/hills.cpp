// The hills example: a scene to walk with the placed models solid. Hilly
// meadow round a flat plain; on the plain a two-storey house, a ramp up to a
// ledge, and a free-standing wall of one thin quad. Its scene.txt places
// them (some turned, the ramp raised) and starts the eye looking at the door.
//
// Where things are, in world axes (y up, as placed by scene.txt):
//
// | what                    | where                                                        |
// |-------------------------|--------------------------------------------------------------|
// | walk circle             | radius 70 (the eye stays within 69 of the origin)            |
// | eye start               | (0, -44), turn 0: looks towards +z at the door, ground y = 0 |
// | plain (flat, y = 0)     | x -30 to 30, z -48 to 42; the hills round it rise over 30    |
// |                         | to between 0.5 and 11.5 (slopes under 0.7); a ridge beyond   |
// |                         | the walk circle                                              |
// | house                   | x -7 to 7, z 18 to 32; walls 0.3 thick (inside x -6.7 to 6.7,|
// |                         | z 18.3 to 31.7) from y 0 to 9; flat roof y 9 to 9.3; its     |
// |                         | floor reaches 0.3 further out all round (to z 17.7)          |
// | ground floor            | top y = 0.2 (a 0.2 step up at the door)                      |
// | door (wall facing -z)   | centre (0, 18.15), x -1 to 1 (2 wide), y 0.2 to 4.2 (4 high) |
// | stair                   | x -1.25 to 1.25, climbing towards +z: 9 steps of 0.5 rise,   |
// |                         | 0.6 tread; foot (first riser) at z = 21, top step 4.7 at     |
// |                         | z 25.8 to 26.4                                               |
// | upper floor             | top y = 5.2, underside 4.7, x -6.7 to 6.7, z 26.4 to 31.7    |
// |                         | (its edge at z = 26.4 is the stair's last riser; beside the  |
// |                         | stair, a drop of 5 to the ground floor)                      |
// | ramp                    | x -16 to -12, foot at z = -10 (y 0), top at z = 2 (y 3):     |
// |                         | rise 3 over 12, slope 0.25                                   |
// | ledge                   | the platform at the ramp's top, y = 3, x -16 to -12,         |
// |                         | z 2 to 8: a drop of 3 to the plain off its end (z = 8)       |
// |                         | and its sides                                                |
// | thin wall               | one two-sided quad at z = 0, x 10 to 18, y 0 to 5, facing    |
// |                         | the eye's start (-z) and +z                                  |
//
// Each model is built in its own axes; scene.txt's `place` lines put it there:
// the house turned 180 (its door is on its own +z side), the ramp raised 3
// and turned -90 (its own origin is the top of the slope, its slope climbs
// towards its own +x); the thin wall stands as built (its quad spans own x).
#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "tools/demo_scene/pictures.h"
#include "tools/demo_scene/scene_models.h"

namespace scene {

namespace {


// --- terrain ---------------------------------------------------------------

constexpr float kTerrainHalf = 120.0f;  // the mesh spans x and z -120 to 120
constexpr int kTerrainCells = 40;       // cells along each side: 6 units each
constexpr float kPlainX0 = -30.0f, kPlainX1 = 30.0f, kPlainZ0 = -48.0f, kPlainZ1 = 42.0f;
constexpr float kRiseWidth = 30.0f;     // from the plain's edge to the hills' full height
constexpr float kRidgeFrom = 80.0f, kRidgeTo = 115.0f, kRidgeHeight = 28.0f;
constexpr float kMeadowTile = 12.0f;

float smoothStep(float edge0, float edge1, float x) {
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

float hillsHeight(float x, float z) {
    const float dx = std::max({kPlainX0 - x, 0.0f, x - kPlainX1});
    const float dz = std::max({kPlainZ0 - z, 0.0f, z - kPlainZ1});
    const float d = std::sqrt(dx * dx + dz * dz);
    const float rise = 0.5f - 0.5f * std::cos(kPi * std::min(d, kRiseWidth) / kRiseWidth);
    const float swell = 6.0f + 3.0f * std::sin(0.09f * x + 0.5f) + 2.5f * std::sin(0.07f * z + 1.3f);
    const float ridge = kRidgeHeight * smoothStep(kRidgeFrom, kRidgeTo, std::sqrt(x * x + z * z));
    return rise * swell + ridge;
}

Model hillsModel() {
    Model model;
    MaterialDef meadow;
    meadow.name = "meadow";
    meadow.ambient = {255, 255, 255};
    meadow.diffuse = {255, 255, 255};
    meadow.specular = {20, 25, 20};
    meadow.shininess = 5;
    meadow.strength = 10;
    meadow.map = "meadow.bmp";
    const int material = model.material(meadow);
    Mesh& mesh = model.mesh("hills");
    surface(mesh, material, kTerrainCells, kTerrainCells,
            [](float s, float t) {
                const float z = -kTerrainHalf + 2.0f * kTerrainHalf * s;
                const float x = -kTerrainHalf + 2.0f * kTerrainHalf * t;
                return SurfacePoint{{x, hillsHeight(x, z), z}, x / kMeadowTile, z / kMeadowTile};
            },
            constantFacing(kUp));
    return model;
}

// Meadow grass with darker patches and a sprinkle of flowers; tiles seamlessly.
writers::Picture meadowPicture() {
    constexpr int kSize = 128;
    writers::Picture p(kSize, kSize, 3);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const float u = float(x) / kSize, v = float(y) / kSize;
            const float patch = tiledNoise(u, v, 4, 2, 71u);
            const float blade = tiledNoise(u, v, 32, 2, 72u);
            const float shade = 0.7f + 0.35f * patch + 0.25f * blade;
            const float r = 96.0f * shade, g = 150.0f * shade, b = 52.0f * shade;
            const float flower = tiledNoise(u, v, 64, 1, 73u);
            if (flower > 0.96f) {
                p.set(x, y, 220, 210, 110);
            } else {
                p.set(x, y, static_cast<std::uint8_t>(std::min(r, 255.0f)),
                      static_cast<std::uint8_t>(std::min(g, 255.0f)), static_cast<std::uint8_t>(std::min(b, 255.0f)));
            }
        }
    }
    return p;
}

// --- solid blocks ------------------------------------------------------------

MaterialDef plainMaterial(const std::string& name, Rgb colour, bool twoSided = false) {
    MaterialDef m;
    m.name = name;
    m.ambient = colour;
    m.diffuse = colour;
    m.specular = {30, 30, 30};
    m.shininess = 10;
    m.strength = 20;
    m.twoSided = twoSided;
    return m;
}

// A flat face split into cells of about two units, so that the point light
// shades large walls smoothly: corner + i * along + j * across.
void panel(Mesh& mesh, int material, Vec3 corner, Vec3 along, Vec3 across, Vec3 facing) {
    const auto cells = [](Vec3 d) { return std::max(1, int(std::ceil(std::sqrt(dot(d, d)) / 2.0f - 0.01f))); };
    surface(mesh, material, cells(along), cells(across),
            [=](float s, float t) {
                const Vec3 p = corner + along * s + across * t;
                return SurfacePoint{p, 0.0f, 0.0f};
            },
            constantFacing(facing));
}

// An axis-aligned block from (x0, y0, z0) to (x1, y1, z1); `bottom` false
// leaves out the face underneath (it stands on something).
void block(Mesh& mesh, int material, float x0, float x1, float y0, float y1, float z0, float z1,
           bool bottom = false) {
    const float w = x1 - x0, h = y1 - y0, d = z1 - z0;
    panel(mesh, material, {x0, y1, z0}, {w, 0, 0}, {0, 0, d}, {0, 1, 0});
    if (bottom) panel(mesh, material, {x0, y0, z0}, {w, 0, 0}, {0, 0, d}, {0, -1, 0});
    panel(mesh, material, {x0, y0, z0}, {w, 0, 0}, {0, h, 0}, {0, 0, -1});
    panel(mesh, material, {x0, y0, z1}, {w, 0, 0}, {0, h, 0}, {0, 0, 1});
    panel(mesh, material, {x0, y0, z0}, {0, 0, d}, {0, h, 0}, {-1, 0, 0});
    panel(mesh, material, {x1, y0, z0}, {0, 0, d}, {0, h, 0}, {1, 0, 0});
}

// --- the house, in its own axes (door on +z) --------------------------------

constexpr float kHouseHalf = 7.0f;
constexpr float kWall = 0.3f;
constexpr float kFloorTop = 0.2f;
constexpr float kPlinth = 0.3f;  // the floor's reach past the walls
constexpr float kDoorHalfWidth = 1.0f;
constexpr float kDoorTop = kFloorTop + 4.0f;
constexpr float kStairHalfWidth = 1.25f;
constexpr float kStairFoot = 4.0f;   // own z of the first riser; the stair climbs towards -z
constexpr float kRise = 0.5f, kTread = 0.6f;
constexpr int kSteps = 9;
constexpr float kUpperTop = kFloorTop + kRise * (kSteps + 1);  // 5.2
constexpr float kUpperEdge = kStairFoot - kTread * kSteps;     // own z -1.4
constexpr float kWallTop = 9.0f;
constexpr float kRoofTop = 9.3f;

Model houseModel() {
    Model model;
    const int plaster = model.material(plainMaterial("plaster", {222, 208, 180}));
    const int wood = model.material(plainMaterial("floor boards", {150, 100, 60}));
    const int stone = model.material(plainMaterial("stair stone", {170, 170, 165}));
    const int roof = model.material(plainMaterial("roof", {120, 60, 50}));
    const int frame = model.material(plainMaterial("door frame", {90, 60, 40}));
    Mesh& mesh = model.mesh("house");
    const float h = kHouseHalf, in = kHouseHalf - kWall;

    // The floor reaches out past the walls' feet as a plinth, so that no wall
    // face lies in the plane of a floor face.
    block(mesh, wood, -h - kPlinth, h + kPlinth, 0.0f, kFloorTop, -h - kPlinth, h + kPlinth);
    // Front wall with the doorway, back wall, side walls.
    block(mesh, plaster, -h, -kDoorHalfWidth, 0.0f, kWallTop, in, h);
    block(mesh, plaster, kDoorHalfWidth, h, 0.0f, kWallTop, in, h);
    block(mesh, plaster, -kDoorHalfWidth, kDoorHalfWidth, kDoorTop, kWallTop, in, h);
    block(mesh, plaster, -h, h, 0.0f, kWallTop, -h, -in);
    block(mesh, plaster, -h, -in, 0.0f, kWallTop, -in, in);
    block(mesh, plaster, in, h, 0.0f, kWallTop, -in, in);
    // A dark frame on the outside of the doorway, so that it reads as a door
    // from afar: two posts and a head a hair proud of the wall.
    const float proud = h + 0.02f;
    quad(mesh, frame, {-kDoorHalfWidth - 0.3f, kFloorTop, proud}, {-kDoorHalfWidth, kFloorTop, proud},
         {-kDoorHalfWidth, kDoorTop, proud}, {-kDoorHalfWidth - 0.3f, kDoorTop, proud}, {0, 0, 1});
    quad(mesh, frame, {kDoorHalfWidth, kFloorTop, proud}, {kDoorHalfWidth + 0.3f, kFloorTop, proud},
         {kDoorHalfWidth + 0.3f, kDoorTop, proud}, {kDoorHalfWidth, kDoorTop, proud}, {0, 0, 1});
    quad(mesh, frame, {-kDoorHalfWidth - 0.3f, kDoorTop, proud}, {kDoorHalfWidth + 0.3f, kDoorTop, proud},
         {kDoorHalfWidth + 0.3f, kDoorTop + 0.3f, proud}, {-kDoorHalfWidth - 0.3f, kDoorTop + 0.3f, proud},
         {0, 0, 1});
    // The stair, then the upper floor whose edge is its last riser.
    for (int k = 1; k <= kSteps; ++k) {
        block(mesh, stone, -kStairHalfWidth, kStairHalfWidth, kFloorTop, kFloorTop + kRise * float(k),
              kStairFoot - kTread * float(k), kStairFoot - kTread * float(k - 1));
    }
    block(mesh, wood, -in, in, kUpperTop - kRise, kUpperTop, -in, kUpperEdge, true);
    block(mesh, roof, -h, h, kWallTop, kRoofTop, -h, h, true);
    return model;
}

// --- the ramp and its ledge, in own axes ------------------------------------
// The slope climbs towards +x from (-12, -3) to the origin; the platform runs
// on to x = 6 at y = 0; z -2 to 2.

constexpr float kRampLength = 12.0f, kRampHeight = 3.0f, kRampHalfWidth = 2.0f, kPlatformLength = 6.0f;

Model rampModel() {
    Model model;
    const int concrete = model.material(plainMaterial("ramp concrete", {190, 185, 175}));
    const int side = model.material(plainMaterial("ramp side", {140, 135, 130}));
    Mesh& mesh = model.mesh("ramp");
    const float w = kRampHalfWidth, l = kRampLength, y0 = -kRampHeight;
    // The slope, then its two side triangles.
    panel(mesh, concrete, {-l, y0, -w}, {l, kRampHeight, 0}, {0, 0, 2 * w}, {-kRampHeight, l, 0});
    for (float z : {-w, w}) {
        const std::uint32_t a = mesh.vertex({-l, y0, z}), b = mesh.vertex({0, y0, z}), c = mesh.vertex({0, 0, z});
        mesh.triangle(side, a, b, c, {0, 0, z});
    }
    block(mesh, concrete, 0.0f, kPlatformLength, y0, 0.0f, -w, w);
    return model;
}

// --- the thin wall: one quad, two-sided, spanning own x -4 to 4 --------------

Model thinWallModel() {
    Model model;
    const int fence = model.material(plainMaterial("thin wall", {240, 150, 60}, true));
    Mesh& mesh = model.mesh("thin wall");
    quad(mesh, fence, {-4, 0, 0}, {4, 0, 0}, {4, 5, 0}, {-4, 5, 0}, {0, 0, 1});
    return model;
}

constexpr const char* kHillsScene =
    "# The hills example: walk it with the models solid.\n"
    "# A house with a door and a stair to an upper floor straight ahead, a ramp\n"
    "# up to a ledge on the right, a wall of one thin quad on the left.\n"
    "place hills 0 0 0\n"
    "place house 0 0 25 180\n"
    "place ramp -14 3 2 -90\n"
    "place thinwall 14 0 0\n"
    "\n"
    "walk 70\n"
    "eye 0 -44 0\n"
    "# eye height, highest step, body radius\n"
    "solid 3 1 0.75\n";

}  // namespace

std::vector<SceneFile> hillsFiles() {
    std::vector<SceneFile> files;
    files.push_back(modelEntry("hills.3ds", hillsModel()));
    files.push_back(modelEntry("house.3ds", houseModel()));
    files.push_back(modelEntry("ramp.3ds", rampModel()));
    files.push_back(modelEntry("thinwall.3ds", thinWallModel()));
    files.push_back({"meadow.bmp", writers::bmpFile(meadowPicture())});
    const std::string text = kHillsScene;
    files.push_back({"scene.txt", writers::Bytes(text.begin(), text.end())});
    return files;
}

}  // namespace scene
