// One pass takes each triangle's last corner and writes the indices, a
// second fills the vertex arrays at their final size.
#include "render/flat_batches.h"

#include <cstddef>

#include "render/batch_vertices.h"
#include "render/no_vertex.h"

namespace render {

bool buildFlatBatch(const MeshObject& mesh, std::span<const std::uint16_t> triangles,
                    std::span<const std::uint8_t> flat, const CornerNormals& normals, DrawBatch& batch) {
    const std::size_t vertexCount = mesh.vertices.size() / 3;
    const std::size_t faceCount = mesh.faceIndices.size() / 3;
    const std::uint32_t* cornerNormal = normals.corners.data();
    auto kept = [&](std::uint16_t f) {
        return f < faceCount && f < flat.size() && flat[f] != 0 && cornerNormal[3 * std::size_t{f}] != kNoNormal;
    };
    std::size_t count = 0;
    for (const std::uint16_t f : triangles) count += kept(f);
    if (count == 0) return false;

    // Per vertex number: its vertex in the batch, and whether a triangle
    // has taken it as its last corner. Kept from one batch to the next.
    thread_local std::vector<std::uint32_t> outOf, source, entryOf;
    thread_local std::vector<std::uint8_t> taken;
    if (outOf.size() < vertexCount) {
        outOf.assign(vertexCount, kNone);
        taken.assign(vertexCount, 0);
    }
    batch.flat = true;
    batch.indices.resize(3 * count);
    std::uint32_t* index = batch.indices.data();
    for (const std::uint16_t f : triangles) {
        if (!kept(f)) continue;
        const std::uint16_t* corner = mesh.faceIndices.data() + 3 * std::size_t{f};
        const std::uint32_t entry = cornerNormal[3 * std::size_t{f}];  // the face normal, at every corner
        std::uint32_t out[3];
        for (std::size_t k = 0; k < 3; ++k) {
            const std::uint16_t v = corner[k];
            if (outOf[v] == kNone) {
                outOf[v] = static_cast<std::uint32_t>(source.size());
                source.push_back(v);
                entryOf.push_back(entry);
            }
            out[k] = outOf[v];
        }
        // The last corner first, so that a triangle keeps its order when it can.
        int last = -1;
        for (const int k : {2, 0, 1}) {
            if (!taken[corner[k]]) {
                last = k;
                break;
            }
        }
        if (last >= 0) {
            taken[corner[last]] = 1;
            entryOf[out[last]] = entry;
        } else {
            last = 2;
            out[2] = static_cast<std::uint32_t>(source.size());
            source.push_back(corner[2]);
            entryOf.push_back(entry);
        }
        *index++ = out[(last + 1) % 3];
        *index++ = out[(last + 2) % 3];
        *index++ = out[last];
    }

    fillBatchVertices(mesh, normals.table.data(), source, entryOf, batch);
    for (const std::uint32_t v : source) {
        outOf[v] = kNone;
        taken[v] = 0;
    }
    source.clear();
    entryOf.clear();
    return true;
}

}  // namespace render
