// PLACEHOLDER: replaced by the drawing work.
#include "model/model_types.h"
void MeshObject::draw(std::uint32_t, bool) {}
void Model3DS::draw(std::uint32_t, bool) { drawnOnce = true; }
