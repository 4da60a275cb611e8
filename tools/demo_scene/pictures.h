// The demo scene's texture pictures, drawn in code: tileable noise for
// grass, asphalt and concrete, warning stripes, and tank shells with a
// coloured band and a painted number. Every picture is a power of two on
// each side and tiles seamlessly where it repeats.
#pragma once

#include <cstdint>

#include "tools/demo_scene/mesh.h"
#include "tools/writers/image_writer.h"

namespace scene {

writers::Picture grassPicture();     // 256 x 256, 24-bit
writers::Picture asphaltPicture();   // 128 x 128, 24-bit
writers::Picture concretePicture();  // 64 x 64, 24-bit
writers::Picture barrierPicture();   // 64 x 16, 32-bit: red and white diagonal stripes
// 256 x 128, 32-bit: one half of the shell's circumference (it repeats
// twice round the tank), bottom row at the foot of the shell.
writers::Picture tankPicture(int number, Rgb paint, Rgb band);

// Tileable value noise in [0, 1] with `period` lattice cells across the
// picture, summed over `octaves` halvings of the cell size.
float tiledNoise(float x, float y, int period, int octaves, std::uint32_t seed);

}  // namespace scene
