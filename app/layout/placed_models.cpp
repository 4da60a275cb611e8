/*
 * Turns the names in a scene file into model pointers, and tells which missing names have turned
 * up since. The scene itself keeps its names, so the search can be repeated whenever the library
 * changes.
 */
#include "app/layout/placed_models.h"

#include <algorithm>

#include "platform/text.h"

namespace {

bool listed(const std::vector<std::string>& names, const std::string& name) {
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& known) { return platform::equalsIgnoringCase(known, name); });
}

}  // namespace

void resolvePlacements(FileLayout& layout, const ModelIndex& models) {
    // Old pointers may be stale after a library change, so both lists are rebuilt from nothing.
    layout.placements.clear();
    layout.placements.reserve(layout.scene.placements.size());
    layout.missing.clear();
    const auto noteMissing = [&](const std::string& name) {
        // With the extension added first, "tank" and "TANK.3DS" are listed as one missing model.
        const std::string shown = scenefile::modelFileName(name);
        if (!listed(layout.missing, shown)) layout.missing.push_back(shown);
    };
    for (const scenefile::Placement& p : layout.scene.placements) {
        if (Model3DS* model = models.find(p.model))
            layout.placements.push_back({model, p.x, p.y, p.z, p.turn});
        else
            noteMissing(p.model);
    }
    layout.car = models.find(layout.scene.car.model);
    if (layout.car == nullptr) noteMissing(layout.scene.car.model);
}

// `before` must be taken from the layout before resolvePlacements clears its list.
std::vector<std::string> namesFound(const std::vector<std::string>& before, const FileLayout& layout) {
    std::vector<std::string> found;
    for (const std::string& name : before) {
        if (!listed(layout.missing, name)) found.push_back(name);
    }
    return found;
}
