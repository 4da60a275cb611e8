// The modern reading's arrays of one mesh: a batch per material with a vertex
// per distinct corner, ready for vertex arrays. No GL.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "model/model_types.h"

namespace render {

// Builds `mesh`'s batches from its triangles and smoothing groups, while
// `faceGroups` still holds triangle numbers (before expandFaceGroups). One
// batch per face group that keeps a triangle, in the groups' order, each
// triangle as often as its group lists it; triangles in no group are not
// drawn, as in the classic drawing. Corners that agree in vertex number and
// normal share one vertex. `materials` says which materials are shaded flat;
// a group it does not name is smooth. Triangles the classic drawing would
// skip (a corner past the vertex list) are left out, and so are those with
// no area, which show nothing. A mesh with texture coordinates gives each
// vertex its vertex number's, (0, 0) past the end of the list.
std::vector<DrawBatch> buildBatches(const MeshObject& mesh, const std::map<std::string, Material>& materials);

}  // namespace render
