// Material::loadMap: picks the loader from the map file's name and records
// the texture object in the material's texture or bump-map slot.
#include <GL/gl.h>

#include <string>

#include "model/model_types.h"
#include "platform/console.h"
#include "platform/text.h"
#include "texture/bmp_texture_loader.h"
#include "texture/model_maps.h"
#include "texture/tga_texture_loader.h"

namespace {

constexpr int kTextureMapChunk = 0xA200;
constexpr int kBumpMapChunk = 0xA230;

void loadTgaTexture(std::string fileName, GLuint textureName) { TgaTextureLoader{fileName.c_str(), textureName}; }
void loadBmpTexture(std::string fileName, GLuint textureName) { BmpTextureLoader{fileName.c_str(), textureName}; }

void record(Material& material, GLuint name, int chunkId) {
    if (chunkId == kTextureMapChunk) {
        material.texture = name;
        material.textured = true;
    } else if (chunkId == kBumpMapChunk) {
        material.bumpTexture = name;
        material.bumpTextured = true;
    }
}

}  // namespace

void Material::loadMap(std::string path, int chunkId) {
    // Map names come from files written on Windows; the lower-cased path is
    // the one opened and printed (the file lookup forgives letter case).
    path = platform::lowerCasedAscii(std::move(path));
    // Plain substring searches, ".tga" first: "wall.tga.bmp" is a TGA.
    const bool isTga = path.find(".tga") != std::string::npos;
    if (!isTga && path.find(".bmp") == std::string::npos) {
        platform::printLine("[3DS] WARNING: Could not load map '" + path + "'\n[3DS] WARNING: (texture must be TGA or BMP)");
        return;
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    if (isTga) {
        loadTgaTexture(path, name);
    } else {
        loadBmpTexture(path, name);
    }
    // Recorded whatever the loader reported: the name exists either way.
    record(*this, name, chunkId);
}

void Material::loadMap(std::string path, int chunkId, const ModelLoadOptions& options) {
    if (!options.modernMaps) {
        loadMap(std::move(path), chunkId);
        return;
    }
    texture::ModelMaps maps;
    loadMap(std::move(path), chunkId, maps);
}

void Material::loadMap(std::string path, int chunkId, texture::ModelMaps& maps) {
    const auto name = maps.load(platform::lowerCasedAscii(std::move(path)));
    if (!name) return;
    record(*this, *name, chunkId);
    if (chunkId == kTextureMapChunk) mapHasAlpha = maps.hasAlpha(*name);
}
