/*
 * Answers a map name from two caches before decoding: first by the name asked for, then by the
 * file it resolves to with its stamp. Only a miss in both reads the file and charges its texels to
 * the budget.
 */
#include "texture/model_maps.h"

#include <GL/gl.h>

#include <algorithm>

#include "platform/console.h"
#include "texture/modern_map.h"

namespace texture {

std::uint32_t ModelMaps::maxSide() {
    if (budget_.maxSide == 0) {
        GLint side = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &side);
        budget_.maxSide = side > 0 ? static_cast<std::uint32_t>(side) : 64;  // 64: the least a GL may have
    }
    return budget_.maxSide;
}

std::optional<std::uint32_t> ModelMaps::load(const std::string& named) {
    if (const auto seen = byName_.find(named); seen != byName_.end()) return seen->second;
    const std::string path = mapFileTaken(named);
    if (path != named) platform::printLine(namesakeMessage(named, path));
    // The stamp is taken before the file is read, so a write in between leaves the older stamp
    // recorded.
    const FileKey key{path, platform::fileStamp(path)};
    versions_.emplace(named, Model3DS::MapVersion{path, key.stamp});
    if (const auto taken = byFile_.find(key); taken != byFile_.end()) {
        byName_.emplace(named, taken->second);
        return taken->second;
    }
    // With 2^29 texels and nothing held, the first map may take 2^28; if it fills that, the next
    // gets 2^27.
    const std::uint64_t share = (budget_.texels - held_) / 2;
    std::optional<std::uint32_t> name;
    if (share < kLeastMapTexels) {
        platform::printLine("[3DS] WARNING: Map '" + path + "' left out: the model's maps are over their budget");
    } else {
        DecodeLimits limits;
        limits.fitSide = maxSide();
        limits.fitPixels = share;
        const MapLoad loaded = loadMapFile(path, limits);
        ++filesRead_;
        held_ += std::min(loaded.texels, share);  // never more than the share: the budget cannot be overdrawn
        name = loaded.name;
        if (name) names_.push_back(*name);
        if (name && loaded.hasAlpha) withAlpha_.insert(*name);
    }
    // An empty result is stored too, so a map left out is not tried or reported again.
    byFile_.emplace(key, name);
    byName_.emplace(named, name);
    return name;
}

}  // namespace texture
