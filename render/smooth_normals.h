// Normals from a mesh's smoothing groups, one per triangle corner, as the
// modeller shows them: faces that share a group bit are smooth across the
// corners they share, every other edge is hard. No GL.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace render {

// The corner normals of a mesh: a table of unit normals and, for each corner
// of each triangle (three per triangle, in the triangle's order), the entry
// it takes. A triangle that cannot be drawn lit (a corner past the vertex
// list, no area, a coordinate that is not a number) takes kNoNormal at all
// three corners.
struct CornerNormals {
    std::vector<float> table;            // x, y, z per entry, unit length
    std::vector<std::uint32_t> corners;  // an entry of `table` per corner
};
inline constexpr std::uint32_t kNoNormal = 0xFFFFFFFFu;

// `vertices`: x, y, z per vertex; `faces`: three vertex numbers per triangle;
// `masks`: the smoothing-group mask of each triangle, triangles past its end
// in no group; `flat`: nonzero for a triangle drawn flat whatever its groups
// (its material's shading), triangles past its end not.
//
// A triangle in no group (mask 0), or flat, has its own face normal at its
// three corners. Otherwise a corner's normal is the sum of the unit normals
// of the triangles at the corner's position, weighted by their angle there,
// that share a group bit with the triangle. Triangles meet at a position
// when their corners' coordinates are equal, whatever the vertex numbers, so
// vertices an exporter split for texture coordinates do not show as a seam.
// A sum that cancels out (faces back to back) gives the face normal instead.
CornerNormals smoothingGroupNormals(std::span<const float> vertices, std::span<const std::uint16_t> faces,
                                    std::span<const std::uint32_t> masks, std::span<const std::uint8_t> flat);
// The same into `out`, whose arrays are reused.
void smoothingGroupNormals(std::span<const float> vertices, std::span<const std::uint16_t> faces,
                           std::span<const std::uint32_t> masks, std::span<const std::uint8_t> flat,
                           CornerNormals& out);

}  // namespace render
