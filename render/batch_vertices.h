// The last step of building a batch, shared by the smooth and the flat form:
// its vertex arrays filled at their final size from the vertex each batch
// vertex copies and the normal-table entry it takes.
#pragma once

#include <cstdint>
#include <vector>

#include "model/model_types.h"

namespace render {

// Batch vertex i is the mesh's vertex `source[i]` with the normal at
// `normalTable + 3 * entryOf[i]`; texture coordinates follow the vertex number
// when the mesh has any (a vertex past them gets (0, 0)).
void fillBatchVertices(const MeshObject& mesh, const float* normalTable, const std::vector<std::uint32_t>& source,
                       const std::vector<std::uint32_t>& entryOf, DrawBatch& batch);

}  // namespace render
