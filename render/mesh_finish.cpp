// Turns a mesh as read into a mesh ready to draw: smooth per-vertex normals,
// and each material's triangle numbers replaced by those triangles' vertex
// numbers; with the modern reading, first the vertex-array batches. A
// triangle naming a vertex past the vertex list, or a group entry naming a
// triangle past the face list, is left out rather than read.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "model/model_types.h"
#include "render/batch_draw.h"
#include "render/mesh_batches.h"

namespace {

bool triangleUsable(const std::uint16_t* corners, std::size_t vertexCount) {
    return corners[0] < vertexCount && corners[1] < vertexCount && corners[2] < vertexCount;
}

}  // namespace

void MeshObject::finishMesh() {
    static const std::map<std::string, Material> kNoMaterials;
    finishMesh(owner != nullptr ? owner->materials : kNoMaterials);
}

void MeshObject::finishMesh(const std::map<std::string, Material>& materials) {
    const bool modern = owner != nullptr && owner->options.modernMeshes;
    if (modern) {
        batches = render::buildBatches(*this, materials);  // reads the groups' triangle numbers
        render::compactBatches(batches, materials);
        if (!owner->options.keepReadArrays) {
            releaseReadArrays();
            return;
        }
    }
    // The per-vertex normals are the classic drawing's: a modern mesh draws
    // from its batches, whose normals come from the smoothing groups.
    if (!modern) computeNormals();
    expandFaceGroups();
}

// Given back to the allocator, so that the next mesh read reuses the memory.
void MeshObject::releaseReadArrays() {
    std::vector<float>().swap(vertices);
    std::vector<float>().swap(normals);
    std::vector<std::uint16_t>().swap(faceIndices);
    std::vector<float>().swap(texCoords);
    std::vector<std::uint32_t>().swap(smoothingGroups);
    faceGroups.clear();
}

// Area-weighted: each face normal is the unnormalised cross product of two
// edges, twice the triangle's area long, added to its three corners. Vertices
// share normals by vertex number only.
void MeshObject::computeNormals() {
    normals.assign(vertices.size(), 0.0f);
    const std::size_t vertexCount = vertices.size() / 3;
    const float* v = vertices.data();
    float* n = normals.data();
    for (std::size_t t = 0; t + 3 <= faceIndices.size(); t += 3) {
        const std::uint16_t* corners = faceIndices.data() + t;
        if (!triangleUsable(corners, vertexCount)) continue;
        const float* a = v + 3 * std::size_t{corners[0]};
        const float* b = v + 3 * std::size_t{corners[1]};
        const float* c = v + 3 * std::size_t{corners[2]};
        const float e1x = b[0] - a[0], e1y = b[1] - a[1], e1z = b[2] - a[2];
        const float e2x = c[0] - a[0], e2y = c[1] - a[1], e2z = c[2] - a[2];
        const float nx = e1y * e2z - e1z * e2y;
        const float ny = e1z * e2x - e1x * e2z;
        const float nz = e1x * e2y - e1y * e2x;
        for (int k = 0; k < 3; ++k) {
            float* target = n + 3 * std::size_t{corners[k]};
            target[0] += nx;
            target[1] += ny;
            target[2] += nz;
        }
    }
    for (std::size_t i = 0; i + 3 <= normals.size(); i += 3) {
        const float x = n[i], y = n[i + 1], z = n[i + 2];
        const float length = std::sqrt(x * x + y * y + z * z);
        if (length == 0.0f) continue;  // unused, degenerate or cancelled: stays zero
        const float inverse = 1.0f / length;
        n[i] = x * inverse;
        n[i + 1] = y * inverse;
        n[i + 2] = z * inverse;
    }
}

void MeshObject::expandFaceGroups() {
    const std::size_t triangleCount = faceIndices.size() / 3;
    const std::size_t vertexCount = vertices.size() / 3;
    auto usable = [&](std::uint16_t f) {
        return f < triangleCount && triangleUsable(faceIndices.data() + 3 * std::size_t{f}, vertexCount);
    };
    for (auto& [material, triangles] : faceGroups) {
        std::size_t kept = 0;
        for (const std::uint16_t f : triangles) kept += usable(f) ? 1 : 0;
        std::vector<std::uint16_t> corners;
        corners.reserve(3 * kept);
        for (const std::uint16_t f : triangles) {
            if (!usable(f)) continue;
            const std::uint16_t* at = faceIndices.data() + 3 * std::size_t{f};
            corners.insert(corners.end(), at, at + 3);
        }
        triangles = std::move(corners);
    }
}
