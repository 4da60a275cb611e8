// The modern maps (ModelLoadOptions::modernMaps): PNG and JPEG maps, the BMP
// and TGA kinds the classic loaders refuse, and a missing map's namesake.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "texture/map_decode.h"

namespace texture {

// Loads the map at `path` (lower-cased, as the console shows it) and prints
// its lines. The kind comes from the file's first bytes (PNG, JPEG, BMP
// signatures), else from its name (".tga", ".bmp" as the classic loaders
// tell them, then ".png", ".jpg", ".jpeg"). BMP and TGA files the classic
// loaders take go to them, with their lines. When no file is at `path` but
// one with the same stem and another map extension is beside it, that one
// is taken, with a warning naming both.
// Gives the texture name it reserved, or nothing when no loader ran (a name
// of no map kind: two warning lines). Needs a current GL context.
std::optional<std::uint32_t> loadModernMap(const std::string& path, const DecodeLimits& limits = {});

// One map file loaded.
struct MapLoad {
    std::optional<std::uint32_t> name;  // the texture reserved; nothing when no loader ran
    std::uint64_t texels = 0;           // in its first level as uploaded; 0 when none was built
    bool hasAlpha = false;              // some texel of the texture is less than opaque
};

// loadModernMap's work on the file `path` itself, without the namesake
// lookup. The picture is reduced to `limits`' fitSide and fitPixels: a
// reduction beyond what fitSide asks gets a WARNING line saying the model's
// maps are over their budget. A BMP or TGA file the classic loaders take
// goes to them when it fits as it is; otherwise it is decoded and reduced.
MapLoad loadMapFile(const std::string& path, const DecodeLimits& limits);

// The line for a map taken from its namesake.
std::string namesakeMessage(const std::string& named, const std::string& taken);

// The file loadModernMap takes for the map named `path`: `path` when a file
// is there (in any letter case), else its namesake beside it, else `path`.
// No GL; what a watch on a model's maps looks at.
std::string mapFileTaken(const std::string& path);
// The same, with `exists` telling whether anything is at a path in any
// letter case: a watch on many maps answers from folders it read once.
std::string mapFileTaken(const std::string& path, const std::function<bool(const std::string&)>& exists);

}  // namespace texture
