/*
 * Builds the collision triangles for opened models and for the floor under them, both in walk
 * units.
 */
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
    SolidModel::appendTriangles(model, xyz, corners);
    for (std::size_t i = 0; i + 3 <= xyz.size(); i += 3) {
        // The turn comes before the shift and the division because the scale's origin lies in the
        // turned axes: with unit 2 and originX 10, a turned x of 14 becomes 2.
        const Point p = turned(up, Point{xyz[i], xyz[i + 1], xyz[i + 2]});
        xyz[i] = static_cast<float>((p.x - scale.originX) / scale.unit);
        xyz[i + 1] = static_cast<float>((p.y - scale.originY) / scale.unit);
        xyz[i + 2] = static_cast<float>((p.z - scale.originZ) / scale.unit);
    }
    return std::make_shared<const SolidModel>(std::move(xyz), std::move(corners));
}

std::shared_ptr<const SolidModel> floorOfHalfSide(double half) {
    const auto h = static_cast<float>(half);
    std::vector<float> xyz{-h, 0.0f, -h, h, 0.0f, -h, h, 0.0f, h, -h, 0.0f, h};
    // Both triangles share the diagonal from (-h, -h) to (h, h), so the square has no gap.
    std::vector<std::uint32_t> corners{0, 1, 2, 0, 2, 3};
    return std::make_shared<const SolidModel>(std::move(xyz), std::move(corners));
}

}  // namespace opened
