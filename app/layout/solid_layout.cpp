/*
 * Builds the solid world from resolved placements, taking each model's form from a cache that
 * lives across rebuilds.
 */
#include "app/layout/solid_layout.h"

#include <vector>

void SolidLayout::build(const FileLayout& layout, const SolidBody& body) {
    body_ = body;
    rebuild(layout);
}

void SolidLayout::rebuild(const FileLayout& layout) {
    // The body is set by build alone, so without one solid is off.
    if (!body_) return;
    std::vector<SolidPlacement> placements;
    placements.reserve(layout.placements.size());
    for (const PlacedModel& p : layout.placements) placements.push_back({models_.get(*p.model), p.x, p.y, p.z, p.turn});
    world_ = std::make_unique<SolidWorld>(placements);
    std::vector<const Model3DS*> inUse;
    inUse.reserve(layout.placements.size());
    for (const PlacedModel& p : layout.placements) inUse.push_back(p.model);
    // Pruned last, once the new world has taken its forms.
    models_.keepOnly(inUse);
}

void SolidLayout::turnOff() {
    body_.reset();
    world_.reset();
    models_.clear();
}
