// make_demo_scene FOLDER [EXAMPLE_FOLDER]: writes the demo scene's models and
// the pictures they name into FOLDER and, when given, the hills example's
// models, map and scene.txt into EXAMPLE_FOLDER, creating them when needed.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <system_error>
#include <vector>

#include "tools/demo_scene/scene_models.h"

namespace {

bool writeAll(const std::filesystem::path& folder, const std::vector<scene::SceneFile>& files) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "make_demo_scene: cannot create %s: %s\n", folder.string().c_str(),
                     error.message().c_str());
        return false;
    }
    for (const scene::SceneFile& file : files) {
        const std::string path = (folder / file.name).string();
        if (!writers::writeFile(path, file.bytes)) {
            std::fprintf(stderr, "make_demo_scene: cannot write %s\n", path.c_str());
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s FOLDER [EXAMPLE_FOLDER]\n", argv[0]);
        return 2;
    }
    try {
        if (!writeAll(argv[1], scene::sceneFiles())) return 1;
        if (argc == 3 && !writeAll(argv[2], scene::hillsFiles())) return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_demo_scene: %s\n", e.what());
        return 1;
    }
    return 0;
}
