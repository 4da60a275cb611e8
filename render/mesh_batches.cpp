#include "render/mesh_batches.h"

#include <cstddef>
#include <cstdint>

#include "render/smooth_normals.h"

namespace render {
namespace {

constexpr std::uint32_t kNone = 0xFFFFFFFFu;

}  // namespace

std::vector<DrawBatch> buildBatches(const MeshObject& mesh, const std::map<std::string, Material>& materials) {
    const std::size_t vertexCount = mesh.vertices.size() / 3;
    const std::size_t faceCount = mesh.faceIndices.size() / 3;

    std::vector<std::uint8_t> flat;
    for (const auto& [name, triangles] : mesh.faceGroups) {
        const auto material = materials.find(name);
        if (material == materials.end() || !material->second.flatShaded) continue;
        if (flat.empty()) flat.assign(faceCount, 0);
        for (const std::uint16_t f : triangles)
            if (f < faceCount) flat[f] = 1;
    }
    const CornerNormals normals = smoothingGroupNormals(mesh.vertices, mesh.faceIndices, mesh.smoothingGroups, flat);

    const bool textured = !mesh.texCoords.empty();
    const std::size_t uvPairs = mesh.texCoords.size() / 2;
    // The batch's vertices of each vertex number, chained through `next`.
    std::vector<std::uint32_t> firstOf(vertexCount, kNone);
    std::vector<std::uint32_t> next, source;
    std::vector<DrawBatch> batches;
    for (const auto& [name, triangles] : mesh.faceGroups) {
        DrawBatch batch;
        batch.material = name;
        batch.indices.reserve(3 * triangles.size());
        for (const std::uint16_t f : triangles) {
            if (f >= faceCount || normals.corners[3 * std::size_t{f}] == kNoNormal) continue;
            for (std::size_t k = 0; k < 3; ++k) {
                const std::uint16_t v = mesh.faceIndices[3 * std::size_t{f} + k];
                const float* n = normals.table.data() + 3 * std::size_t{normals.corners[3 * std::size_t{f} + k]};
                std::uint32_t out = firstOf[v];
                while (out != kNone) {
                    const float* m = batch.normals.data() + 3 * std::size_t{out};
                    if (m[0] == n[0] && m[1] == n[1] && m[2] == n[2]) break;
                    out = next[out];
                }
                if (out == kNone) {
                    out = static_cast<std::uint32_t>(source.size());
                    next.push_back(firstOf[v]);
                    firstOf[v] = out;
                    source.push_back(v);
                    const float* p = mesh.vertices.data() + 3 * std::size_t{v};
                    batch.positions.insert(batch.positions.end(), p, p + 3);
                    batch.normals.insert(batch.normals.end(), n, n + 3);
                    if (textured) {
                        const bool has = v < uvPairs;
                        batch.texCoords.push_back(has ? mesh.texCoords[2 * std::size_t{v}] : 0.0f);
                        batch.texCoords.push_back(has ? mesh.texCoords[2 * std::size_t{v} + 1] : 0.0f);
                    }
                }
                batch.indices.push_back(out);
            }
        }
        for (const std::uint16_t v : source) firstOf[v] = kNone;
        next.clear();
        source.clear();
        if (batch.indices.empty()) continue;
        batch.positions.shrink_to_fit();
        batch.normals.shrink_to_fit();
        batch.texCoords.shrink_to_fit();
        batch.indices.shrink_to_fit();
        batches.push_back(std::move(batch));
    }
    return batches;
}

}  // namespace render
