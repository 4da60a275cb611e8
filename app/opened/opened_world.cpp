#include "app/opened/opened_world.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace opened {

Bounds boundsOf(const Model3DS& model) {
    return {model.minX, model.maxX, model.minY, model.maxY, model.minZ, model.maxZ};
}

std::shared_ptr<const SolidModel> solidInWalkUnits(const Model3DS& model, const Scale& scale, UpAxis up) {
    std::vector<float> xyz;
    std::vector<std::uint32_t> corners;
    for (const MeshObject& mesh : model.meshes) {
        // As the frame sends them: a corner needs a position and a normal.
        const std::size_t usable = std::min(mesh.vertices.size(), mesh.normals.size()) / 3;
        const auto base = static_cast<std::uint32_t>(xyz.size() / 3);
        for (std::size_t v = 0; v < usable; ++v) {
            const Point p = turned(up, Point{mesh.vertices[3 * v], mesh.vertices[3 * v + 1], mesh.vertices[3 * v + 2]});
            xyz.push_back(static_cast<float>((p.x - scale.originX) / scale.unit));
            xyz.push_back(static_cast<float>((p.y - scale.originY) / scale.unit));
            xyz.push_back(static_cast<float>((p.z - scale.originZ) / scale.unit));
        }
        for (const auto& [material, list] : mesh.faceGroups) {
            for (std::size_t t = 0; t + 3 <= list.size(); t += 3) {
                if (list[t] >= usable || list[t + 1] >= usable || list[t + 2] >= usable) continue;
                corners.push_back(base + list[t]);
                corners.push_back(base + list[t + 1]);
                corners.push_back(base + list[t + 2]);
            }
        }
    }
    return std::make_shared<const SolidModel>(std::move(xyz), std::move(corners));
}

std::shared_ptr<const SolidModel> floorOfHalfSide(double half) {
    const auto h = static_cast<float>(half);
    std::vector<float> xyz{-h, 0.0f, -h, h, 0.0f, -h, h, 0.0f, h, -h, 0.0f, h};
    std::vector<std::uint32_t> corners{0, 1, 2, 0, 2, 3};
    return std::make_shared<const SolidModel>(std::move(xyz), std::move(corners));
}

}  // namespace opened
