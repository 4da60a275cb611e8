/*
 * Maps the choice of up axis to its names and to the quarter turn that brings stored points
 * upright.
 */
#include "app/opened/up_axis.h"

namespace opened {

std::optional<UpAxis> upAxisNamed(std::string_view name) {
    if (name == "z") return UpAxis::Z;
    if (name == "y") return UpAxis::Y;
    return std::nullopt;
}

const char* optionName(UpAxis up) { return up == UpAxis::Y ? "y" : "z"; }

const char* shownName(UpAxis up) { return up == UpAxis::Y ? "+Y" : "+Z"; }

UpAxis otherAxis(UpAxis up) { return up == UpAxis::Y ? UpAxis::Z : UpAxis::Y; }

Point turned(UpAxis up, const Point& p) {
    if (up == UpAxis::Z) return p;
    return {p.x, -p.z, p.y};
}

Bounds turned(UpAxis up, const Bounds& b) {
    if (up == UpAxis::Z || !b.valid()) return b;
    // The new y is the negated z, so the ends swap to keep min below max: z from 2 to 5 gives y
    // from -5 to -2.
    return {b.minX, b.maxX, -b.maxZ, -b.minZ, b.minY, b.maxY};
}

double turnDegreesAboutX(UpAxis up) { return up == UpAxis::Y ? 90.0 : 0.0; }

}  // namespace opened
