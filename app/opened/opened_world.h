// The solid form of opened models in walk units (see framing.h), and the
// floor they stand on. No GL: a model's triangles are read from its arrays.
#pragma once

#include <memory>

#include "app/opened/framing.h"
#include "app/opened/up_axis.h"
#include "app/walk/solid_world.h"
#include "model/model_types.h"

namespace opened {

// The model's own bounds as the loader found them; invalid for a model
// without a vertex.
Bounds boundsOf(const Model3DS& model);

// The triangles `model` draws (as SolidModel::fromModel takes them), turned
// so that `up` points up and moved into walk units by `scale`.
std::shared_ptr<const SolidModel> solidInWalkUnits(const Model3DS& model, const Scale& scale, UpAxis up);

// A flat square at height 0 reaching `half` from the origin along x and z:
// the floor under the opened models, out past the walk circle, so that no
// step inside the circle ever finds nothing under it.
std::shared_ptr<const SolidModel> floorOfHalfSide(double half);

}  // namespace opened
