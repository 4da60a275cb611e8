// What is wrong with where a scene file starts the eye on solid models: no
// surface under it, inside a wall, outside the walk circle or in a keep-out.
// No GL.
#pragma once

#include <string>
#include <vector>

#include "app/layout/scene_file_reader.h"
#include "app/walk/camera.h"
#include "app/walk/solid_world.h"

// The warning lines for the eye at `eye` (standing where the walker put it)
// in the scene read from `path`, whose keep-outs and walk circle make `area`.
std::vector<std::string> startWarnings(const std::string& path, const scenefile::Scene& scene, const CameraState& eye,
                                       const WalkArea& area, const SolidWorld& world, const SolidBody& body);
