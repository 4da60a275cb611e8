// The modern reading's arrays of one mesh: a batch per material with a vertex
// per distinct corner, ready for vertex arrays. No GL.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "model/model_types.h"

namespace render {

// Builds `mesh`'s batches from its triangles and smoothing groups, while
// `faceGroups` still holds triangle numbers (before expandFaceGroups). Per
// face group in the groups' order, a batch of its smooth triangles, then a
// flat one (DrawBatch::flat, render/flat_batches.h) of its flat ones: those
// of a material `materials` says is shaded flat, or in no smoothing group.
// Each triangle as often as its group lists it; triangles in no group are not
// drawn, as in the classic drawing. In a smooth batch, corners that agree in
// vertex number and normal share one vertex. A group `materials` does not
// name is smooth where its faces have smoothing groups. Triangles the classic drawing would
// skip (a corner past the vertex list) are left out, and so are those with
// no area, which show nothing. A mesh with texture coordinates gives each
// vertex its vertex number's, (0, 0) past the end of the list.
std::vector<DrawBatch> buildBatches(const MeshObject& mesh, const std::map<std::string, Material>& materials);

}  // namespace render
