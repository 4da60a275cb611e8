// The loading driver: reads one model file, checks its root chunk, runs the
// chunk walk over the whole file and prints the one outcome line.
#include <cstdint>
#include <optional>
#include <string>

#include "model/chunk_ids.h"
#include "model/chunk_stream.h"
#include "model/model_types.h"
#include "platform/console.h"
#include "platform/file_window.h"
#include "texture/model_maps.h"

namespace {

enum class Outcome { CouldNotOpen, Empty, NotValid, Loaded };

std::string outcomeLine(Outcome outcome, const std::string& path) {
    switch (outcome) {
        case Outcome::CouldNotOpen: return "[3DS] ERROR: Could not open '" + path + "'";
        case Outcome::Empty: return "[3DS] ERROR: Model '" + path + "' is empty";
        case Outcome::NotValid: return "[3DS] ERROR: Model '" + path + "' is not a valid 3DS file";
        case Outcome::Loaded: break;
    }
    return "[3DS] Model '" + path + "' loaded";
}

// `directory` keeps the path up to and including its last '/' or '\'.
void splitPath(Model3DS& model, const std::string& path) {
    const std::size_t cut = path.find_last_of("/\\");
    const std::size_t nameStart = cut == std::string::npos ? 0 : cut + 1;
    model.directory = path.substr(0, nameStart);
    model.name = path.substr(nameStart);
}

// Everything between opening the file and closing it, which happens on
// return, whichever way the load ends.
Outcome load(Model3DS& model, const std::string& path) {
    platform::FileWindow file(path);
    switch (file.status()) {
        case platform::FileWindow::Status::Read: break;
        case platform::FileWindow::Status::Empty: return Outcome::Empty;
        case platform::FileWindow::Status::OpenFailed:
        case platform::FileWindow::Status::ReadFailed: return Outcome::CouldNotOpen;
    }
    splitPath(model, path);

    ChunkStream stream(file);
    ChunkHeader root;
    if (!stream.readHeader(root) || root.id != chunkValue(ChunkId::Main)) return Outcome::NotValid;

    model.minX = model.minY = model.minZ = kBoxSeed;
    model.maxX = model.maxY = model.maxZ = -kBoxSeed;

    // Each pass covers the root's declared length from where it starts, so
    // bytes after the root's end are walked by further passes. Every pass
    // reads at least one header or meets the end; a root length of zero or
    // less (as a signed number) would end each pass before it reads
    // anything, so it ends the passes instead.
    // The modern maps of this load share one texture per file; the model
    // takes over the names once the walk is done.
    std::optional<texture::ModelMaps> maps;
    if (model.options.modernMaps) maps.emplace();
    model.maps = maps ? &*maps : nullptr;
    const auto rootLength = static_cast<std::int32_t>(root.length);
    while (rootLength > 0 && !stream.eof()) {
        model.readChunks(stream, static_cast<std::int32_t>(stream.tell()), rootLength);
    }
    model.maps = nullptr;
    if (maps) {
        model.textures.insert(model.textures.end(), maps->names().begin(), maps->names().end());
        model.mapVersions = maps->versions();
    }

    model.centre = {(model.minX + model.maxX) * 0.5f, (model.minY + model.maxY) * 0.5f,
                    (model.minZ + model.maxZ) * 0.5f};
    return Outcome::Loaded;
}

}  // namespace

Model3DS::Model3DS(const char* path, float s) : Model3DS(path, s, ModelLoadOptions{}) {}

Model3DS::Model3DS(const char* path, float s, const ModelLoadOptions& loadOptions)
    : name(path), scale(s), options(loadOptions) {
    const std::string shown(path);
    const Outcome outcome = load(*this, shown);
    loaded = outcome == Outcome::Loaded;
    platform::printLine(outcomeLine(outcome, shown));
}

void Model3DS::swapContents(Model3DS& newer) {
    Model3DS held = std::move(*this);
    *this = std::move(newer);
    newer = std::move(held);
    // Meshes point back to the model that holds them.
    for (MeshObject& mesh : meshes) mesh.owner = this;
    for (MeshObject& mesh : newer.meshes) mesh.owner = &newer;
}
