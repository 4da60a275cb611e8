// A scene file's placements with the library's models found for them: what
// the frame draws and the solid form is built from.
#pragma once

#include <string>
#include <vector>

#include "app/layout/scene_file_reader.h"
#include "app/library/model_library.h"
#include "model/model_types.h"

// A placement whose model was found when the file was read: the frame draws
// it without looking anything up by name.
struct PlacedModel {
    Model3DS* model = nullptr;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float turn = 0.0f;  // degrees about y
};

struct FileLayout {
    std::string path;                      // as the console lines show it
    scenefile::Scene scene;                // as read, the placements by name
    std::vector<PlacedModel> placements;   // those whose model the library holds, in file order
    Model3DS* car = nullptr;               // null when the library does not hold it
    std::vector<std::string> missing;      // models named but not held, as the warnings name them
};

// Finds every placement's model and the car's in `models` again, and lists
// the names not found (each once, in the order met).
void resolvePlacements(FileLayout& layout, const ModelIndex& models);

// The names of `before` that `layout.missing` no longer lists.
std::vector<std::string> namesFound(const std::vector<std::string>& before, const FileLayout& layout);
