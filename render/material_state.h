// The per-group lighting state of a material, set outside any display list so
// that a replayed group always takes the material's current values.
#pragma once

#include "model/model_types.h"

namespace render {

// Two-sided light model and face, then the four material calls when lighting
// is on, or only the diffuse colour when it is off.
void applyMaterial(const Material& material);
// The same with the colours' alpha `alpha` (the modern meshes' transparency).
void applyMaterial(const Material& material, float alpha);

}  // namespace render
