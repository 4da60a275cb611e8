// The models of the demo scene, each in its own axes (y up), shaped to fit
// the transforms the viewer's fixed layout applies to it:
// - the terrain is drawn 1 unit up, so its walkable ground is at y = -1;
// - road pieces are drawn 5 units down, so their surface lies at
//   kRoadSurface, a hair above the ground (world y = 0);
// - tanks stand on y = 0; the car's wheels touch the road surface.
// Roads are 10 wide with the centre line on x = 0.
#pragma once

#include <numbers>
#include <string>
#include <vector>

#include "tools/demo_scene/mesh.h"
#include "tools/writers/image_writer.h"

namespace scene {

constexpr float kPi = std::numbers::pi_v<float>;
inline const Vec3 kUp{0, 1, 0};

constexpr float kRoadSurface = 5.05f;  // asphalt of every road piece
constexpr float kPaintRise = 0.02f;    // markings sit this far above their asphalt
constexpr float kRoadHalfWidth = 5.0f;

Model terrainModel();
// The terrain's surface height at (x, z), in the terrain's own axes.
float terrainHeight(float x, float z);
Model straightRoadModel();   // z from -24 to 0
Model crossingModel();       // pedestrian crossing, z from -8 to 0
Model crossroadsModel();     // 14 x 14 round the origin, roads leaving on all four sides
Model bendModel();           // 14 x 14 round the origin, joining its +x and +z sides
Model roadEndModel();        // x from 0 (outer end, with a barrier) to 3, across the road
// Tank `number` (1 to 3): radius under 10, standing on y = 0 inside a
// concrete bund that fits the 20 x 20 square kept free around it.
Model tankModel(int number);
Model carModel();            // faces +z, about 4.5 x 1.8 x 1.5

struct SceneFile {
    std::string name;
    writers::Bytes bytes;
};
// A model checked against the format's limits (a broken limit throws) and
// written as a file named `name`.
SceneFile modelEntry(const std::string& name, const Model& model);
// Every model and picture of the scene, ready to write beside each other.
std::vector<SceneFile> sceneFiles();
// The hills example's data folder: its models, the terrain's map and the
// scene.txt that places them with the models solid.
std::vector<SceneFile> hillsFiles();

}  // namespace scene
