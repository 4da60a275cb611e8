// make_demo_scene FOLDER: writes the demo scene's models and the pictures
// they name into FOLDER, creating it when needed.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <system_error>

#include "tools/demo_scene/scene_models.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "make_demo_scene: cannot create %s: %s\n", folder.string().c_str(),
                     error.message().c_str());
        return 1;
    }
    try {
        for (const scene::SceneFile& file : scene::sceneFiles()) {
            const std::string path = (folder / file.name).string();
            if (!writers::writeFile(path, file.bytes)) {
                std::fprintf(stderr, "make_demo_scene: cannot write %s\n", path.c_str());
                return 1;
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_demo_scene: %s\n", e.what());
        return 1;
    }
    return 0;
}
