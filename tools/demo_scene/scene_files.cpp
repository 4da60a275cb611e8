/*
 * Builds the demo scene in memory as named files, models first and then the pictures they are
 * textured with. A model that fails its limit check throws, so the caller gets the full list or
 * none.
 */
#include <stdexcept>

#include "tools/demo_scene/pictures.h"
#include "tools/demo_scene/scene_models.h"

namespace scene {

SceneFile modelEntry(const std::string& name, const Model& model) {
    // An empty string means the model passed.
    const std::string problem = checkLimits(model);
    if (!problem.empty()) throw std::runtime_error(name + ": " + problem);
    return {name, modelFile(model)};
}

std::vector<SceneFile> sceneFiles() {
    std::vector<SceneFile> files;
    files.push_back(modelEntry("land.3ds", terrainModel()));
    files.push_back(modelEntry("droga_prosta.3ds", straightRoadModel()));
    files.push_back(modelEntry("droga_zakret.3ds", bendModel()));
    files.push_back(modelEntry("droga_skrzyzowanie.3ds", crossroadsModel()));
    files.push_back(modelEntry("droga_przejscie.3ds", crossingModel()));
    files.push_back(modelEntry("droga_koniec.3ds", roadEndModel()));
    // The shell material of tankModel(n) names the map "tank" + n + ".tga", so zbiornik2.3ds needs
    // tank2.tga from the pictures below.
    for (int n = 1; n <= 3; ++n) files.push_back(modelEntry("zbiornik" + std::to_string(n) + ".3ds", tankModel(n)));
    files.push_back(modelEntry("sam.3ds", carModel()));

    // All four kinds of image file the viewer reads: BMP and TGA, 24 and 32 bits.
    files.push_back({"grass.bmp", writers::bmpFile(grassPicture())});
    // Names must match the materials' map strings exactly: the tanks' bund asks for concrete.bmp,
    // the road end for barrier.bmp.
    files.push_back({"concrete.bmp", writers::bmpFile(concretePicture())});
    files.push_back({"barrier.bmp", writers::bmpFile(barrierPicture())});
    files.push_back({"asphalt.tga", writers::tgaFile(asphaltPicture())});
    // Paint comes first, then band: near white with red here.
    files.push_back({"tank1.tga", writers::tgaFile(tankPicture(1, {236, 236, 230}, {196, 30, 36}))});
    files.push_back({"tank2.tga", writers::tgaFile(tankPicture(2, {200, 204, 210}, {30, 70, 160}))});
    files.push_back({"tank3.tga", writers::tgaFile(tankPicture(3, {232, 222, 180}, {40, 120, 60}))});
    return files;
}

}  // namespace scene
