/*
 * Copies positions, normals and texture coordinates into a batch's own arrays, which the batch's
 * indices, written by the callers beforehand, then number.
 */
#include "render/batch_vertices.h"

#include <cstddef>

namespace render {

// Each number in `source` must lie inside the mesh's vertex list and `entryOf` must be at least as
// long as `source`, since neither is checked here.
void fillBatchVertices(const MeshObject& mesh, const float* normalTable, const std::vector<std::uint32_t>& source,
                       const std::vector<std::uint32_t>& entryOf, DrawBatch& batch) {
    const bool textured = !mesh.texCoords.empty();
    const std::size_t uvPairs = mesh.texCoords.size() / 2;
    const std::size_t count = source.size();
    batch.positions.resize(3 * count);
    batch.normals.resize(3 * count);
    if (textured) batch.texCoords.resize(2 * count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t v = source[i];
        const float* p = mesh.vertices.data() + 3 * v;
        const float* n = normalTable + 3 * std::size_t{entryOf[i]};
        float* position = batch.positions.data() + 3 * i;
        float* normal = batch.normals.data() + 3 * i;
        position[0] = p[0], position[1] = p[1], position[2] = p[2];
        normal[0] = n[0], normal[1] = n[1], normal[2] = n[2];
        if (textured) {
            // With 10 floats in `texCoords` there are 5 pairs: vertex 4 reads floats 8 and 9,
            // vertex 5 gets zeros.
            const bool has = v < uvPairs;
            batch.texCoords[2 * i] = has ? mesh.texCoords[2 * v] : 0.0f;
            batch.texCoords[2 * i + 1] = has ? mesh.texCoords[2 * v + 1] : 0.0f;
        }
    }
}

}  // namespace render
