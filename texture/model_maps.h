// The modern maps of one model load: each map file decoded once and its
// texture shared by every material naming it, and the texels all of them
// hold bounded by a budget. Lives for one load; a new version of the model
// is a new load and reads its maps again.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "model/model_types.h"
#include "platform/file_stamp.h"

namespace texture {

// The texels one model's maps may hold in all: 2^29, eight maps of 8192 x
// 8192. As RGBA with mipmaps that is 2.7 GB of texture memory (which Mesa
// keeps in the process, and many drivers keep a copy of), a ninth of this
// 24 GB machine's, while a real model with several 8K maps (colour, normal,
// roughness, ...) still shows each at its own size. GL_MAX_TEXTURE_SIZE is
// 16384 at most on the GLs met (OSMesa, desktop drivers), so one map alone
// takes at most half of it.
constexpr std::uint64_t kModelMapTexels = std::uint64_t{1} << 29;
// A map whose share of the budget is below this is left out unread.
constexpr std::uint64_t kLeastMapTexels = 64 * 64;

struct MapBudget {
    std::uint32_t maxSide = 0;  // the longest side a texture may have; 0: the GL's GL_MAX_TEXTURE_SIZE
    std::uint64_t texels = kModelMapTexels;
};

class ModelMaps {
public:
    explicit ModelMaps(MapBudget budget = {}) : budget_(budget) {}

    // The texture for the map named `path` (lower-cased): one name per map
    // file and stamp in this load, made and loaded with its lines the first
    // time, shared without lines after. A name met again is answered as
    // before at once. Each map may take half of what is left of the budget,
    // so that every later map still gets a share: beyond it the map is
    // reduced (loadMapFile's WARNING line); a map whose share is below
    // kLeastMapTexels is left out with a WARNING line and no texture.
    // Nothing when no texture was made. Needs a current GL context.
    std::optional<std::uint32_t> load(const std::string& path);

    // Whether the texture `name` made has texels less than opaque.
    bool hasAlpha(std::uint32_t name) const { return withAlpha_.count(name) != 0; }
    // Every texture name made, each once: the model owns them.
    const std::vector<std::uint32_t>& names() const { return names_; }
    // For each name asked for, the file taken and its stamp as read.
    const std::map<std::string, Model3DS::MapVersion>& versions() const { return versions_; }
    // Map files read, and the texels their textures hold.
    int filesRead() const { return filesRead_; }
    std::uint64_t texelsHeld() const { return held_; }

private:
    struct FileKey {
        std::string path;
        std::optional<platform::FileStamp> stamp;
        bool operator<(const FileKey& other) const {
            auto tie = [](const FileKey& k) {
                return std::make_tuple(k.path, k.stamp.has_value(), k.stamp ? k.stamp->modified : 0,
                                       k.stamp ? k.stamp->size : 0);
            };
            return tie(*this) < tie(other);
        }
    };
    std::uint32_t maxSide();

    MapBudget budget_;
    std::map<std::string, std::optional<std::uint32_t>> byName_;
    std::map<std::string, Model3DS::MapVersion> versions_;
    std::map<FileKey, std::optional<std::uint32_t>> byFile_;
    std::vector<std::uint32_t> names_;
    std::set<std::uint32_t> withAlpha_;
    std::uint64_t held_ = 0;
    int filesRead_ = 0;
};

}  // namespace texture
