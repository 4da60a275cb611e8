/*
 * Checks the eye's start in two independent pairs, first against the solid world and then against
 * the walk area. Each pair gives at most one line, so the result holds none, one or two.
 */
#include "app/layout/start_warnings.h"

#include <limits>

std::vector<std::string> startWarnings(const std::string& path, const scenefile::Scene& scene, const CameraState& eye,
                                       const WalkArea& area, const SolidWorld& world, const SolidBody& body) {
    std::vector<std::string> lines;
    const std::string where = "[SCENE] WARNING: '" + path + "'" +
                              (scene.eye.given ? " line " + std::to_string(scene.eye.line) : std::string()) +
                              ": eye starts ";
    if (!world.groundBelow(eye.eyeX, eye.eyeZ, std::numeric_limits<double>::infinity()))
        lines.push_back(where + "where there is no surface under it");
    else if (world.clearance(eye.eyeX, eye.eyeZ, eye.feetHeight, body, body.radius) < body.radius)
        lines.push_back(where + "inside a wall");
    // A circle without obstacles, asked first, tells leaving the circle from standing in a
    // keep-out, as `area` refuses both.
    WalkArea circle;
    circle.walkRadius = scene.walkRadius;
    if (!isWalkable(circle, eye.eyeX, eye.eyeZ))
        lines.push_back(where + "outside the walk circle");
    else if (!isWalkable(area, eye.eyeX, eye.eyeZ))
        lines.push_back(where + "inside a keep-out");
    return lines;
}
