// A material's flat-shaded triangles of one mesh in provoking-vertex form,
// drawn with glShadeModel(GL_FLAT): each triangle's last corner carries its
// face normal, so neighbours share their other corners. No GL.
#pragma once

#include <cstdint>
#include <span>

#include "model/model_types.h"
#include "render/smooth_normals.h"

namespace render {

// Fills `batch` (marked flat) with the triangles of `triangles` that `flat`
// marks and `normals` gives a normal, each as often as listed; returns
// whether it kept any. Per triangle a corner whose vertex no earlier
// triangle has taken as its last is taken, given the face normal, and the
// corners turned (winding kept) so that it comes last; when all three are
// taken, a copy of the last corner's vertex with the face normal is added.
// About max(vertices, triangles) vertices instead of three per triangle. A
// vertex no triangle takes keeps the normal of the first that names it (a
// unit normal, unused by flat shading). Texture coordinates as buildBatches
// gives them: the vertex number's, (0, 0) past the end of the list.
bool buildFlatBatch(const MeshObject& mesh, std::span<const std::uint16_t> triangles,
                    std::span<const std::uint8_t> flat, const CornerNormals& normals, DrawBatch& batch);

}  // namespace render
