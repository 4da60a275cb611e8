// Two passes per batch: the first finds each corner's vertex (welding by
// vertex number and normal) and writes the indices; the second fills the
// vertex arrays, each allocated once at its final size.
#include "render/mesh_batches.h"

#include <cstddef>
#include <cstdint>

#include "render/batch_vertices.h"
#include "render/flat_batches.h"
#include "render/no_vertex.h"
#include "render/smooth_normals.h"

namespace render {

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
    // Working arrays kept from one mesh to the next, as the normals' are.
    thread_local CornerNormals normals;
    thread_local std::vector<std::uint32_t> firstOf, next, source, entryOf;
    smoothingGroupNormals(mesh.vertices, mesh.faceIndices, mesh.smoothingGroups, flat, normals);
    const std::uint32_t* cornerNormal = normals.corners.data();
    const float* table = normals.table.data();
    // Faces in no smoothing group are drawn flat too.
    if (flat.empty()) flat.assign(faceCount, 0);
    for (std::size_t f = 0; f < faceCount; ++f)
        if (f >= mesh.smoothingGroups.size() || mesh.smoothingGroups[f] == 0) flat[f] = 1;
    auto smooth = [&](std::uint16_t f) { return f < faceCount && !flat[f] && cornerNormal[3 * std::size_t{f}] != kNoNormal; };

    // The batch's vertices so far: vertex number and normal entry of each,
    // those of one vertex number chained through `next` from `firstOf`.
    firstOf.assign(vertexCount, kNone);
    std::vector<DrawBatch> batches;
    // A group's flat faces follow its smooth ones, in a batch of their own.
    auto addFlat = [&](const std::string& name, const std::vector<std::uint16_t>& triangles) {
        DrawBatch faceted;
        faceted.material = name;
        if (buildFlatBatch(mesh, triangles, flat, normals, faceted)) batches.push_back(std::move(faceted));
    };
    for (const auto& [name, triangles] : mesh.faceGroups) {
        std::size_t kept = 0;
        for (const std::uint16_t f : triangles) kept += smooth(f);
        if (kept == 0) {
            addFlat(name, triangles);
            continue;
        }
        DrawBatch& batch = batches.emplace_back();
        batch.material = name;
        batch.indices.resize(3 * kept);
        std::uint32_t* index = batch.indices.data();
        for (const std::uint16_t f : triangles) {
            if (!smooth(f)) continue;
            for (std::size_t k = 0; k < 3; ++k) {
                const std::uint16_t v = mesh.faceIndices[3 * std::size_t{f} + k];
                const std::uint32_t entry = cornerNormal[3 * std::size_t{f} + k];
                const float* n = table + 3 * std::size_t{entry};
                std::uint32_t out = firstOf[v];
                for (; out != kNone; out = next[out]) {
                    if (entryOf[out] == entry) break;
                    const float* m = table + 3 * std::size_t{entryOf[out]};
                    if (m[0] == n[0] && m[1] == n[1] && m[2] == n[2]) break;
                }
                if (out == kNone) {
                    out = static_cast<std::uint32_t>(source.size());
                    next.push_back(firstOf[v]);
                    firstOf[v] = out;
                    source.push_back(v);
                    entryOf.push_back(entry);
                }
                *index++ = out;
            }
        }
        fillBatchVertices(mesh, table, source, entryOf, batch);
        for (const std::uint32_t v : source) firstOf[v] = kNone;
        next.clear();
        source.clear();
        entryOf.clear();
        addFlat(name, triangles);
    }
    return batches;
}

}  // namespace render
