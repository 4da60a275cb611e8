// How much the frame draws: the placed models (the car included) and their
// triangles, for the status line. No GL.
#pragma once

#include <cstddef>

#include "app/layout/placed_models.h"
#include "model/model_types.h"

struct DrawnTotals {
    std::size_t models = 0;
    std::size_t triangles = 0;
};

// The triangles a model draws: those of its face groups; with modernMeshes,
// those of its batches, hidden meshes left out, placed ones once a placement.
std::size_t trianglesOf(const Model3DS& model);

// The built-in layout's (`file` null: its rows and the car, found by name in
// the model library) or a scene file's placements and car. A name the
// library does not hold draws nothing and counts nothing.
DrawnTotals drawnTotals(const FileLayout* file);
