/*
 * Keeps the models in a linked list that owns them, newest first, and loads each with the one set
 * of options held here. The start-up load only stores models, while loadNewModel and reloadModel
 * also record their display lists at once. Lookups walk from the head, so of two matching names
 * the newer entry wins; ModelIndex gives the same answers from a hash map filled once.
 */
#include "app/library/model_library.h"

#include <cstdio>
#include <new>

#include "app/library/data_folder.h"
#include "platform/folder_search.h"
#include "platform/text.h"
#include "texture/modern_map.h"

ModelList modelList;

namespace {

ModelLoadOptions libraryOptions;  // as useLoadOptions last set them

// The pointer returned is not owning, as the list entry already holds the model. An entry is added
// even when the allocation gave null, so code walking the list must check `model`.
Model3DS* loadAndStore(const std::string& name) {
    Model3DS* model = new (std::nothrow) Model3DS(pathInData(name).c_str(), 1.0f, libraryOptions);
    addModel(model, name);
    std::printf("[3DS] Model '%s' stored\n", name.c_str());
    // Flushed so that the line appears at once even when stdout is buffered, as it is into a pipe
    // or file.
    std::fflush(stdout);
    return model;
}

// Compares the exact name, letter case included, unlike findModel: callers pass the name as the
// folder reported it.
ModelListEntry* entryNamed(const std::string& name) {
    for (ModelListEntry* entry = modelList.head.get(); entry != nullptr; entry = entry->next.get()) {
        if (entry->name == name) return entry;
    }
    return nullptr;
}

}  // namespace

void useLoadOptions(const ModelLoadOptions& chosen) { libraryOptions = chosen; }

const ModelLoadOptions& loadOptions() { return libraryOptions; }

void loadModelLibrary() {
    const auto folder = dataFolderPath();
    if (!folder) return;
    for (const platform::FolderEntry& entry : platform::searchFolder(*folder, ".3ds")) {
        if (entry.isDirectory) continue;
        loadAndStore(entry.name);
    }
}

Model3DS* loadNewModel(const std::string& name) {
    Model3DS* model = loadAndStore(name);
    if (model != nullptr) model->recordLists();
    return model;
}

bool reloadModel(const std::string& name) {
    ModelListEntry* entry = entryNamed(name);
    if (entry == nullptr) return false;
    // The new version is built beside the old one, so a failed load can be given up without having
    // touched the entry.
    std::unique_ptr<Model3DS> newer(new (std::nothrow) Model3DS(pathInData(name).c_str(), 1.0f, libraryOptions));
    if (!newer) return false;
    if (!newer->loaded) {
        newer->releaseGlNames();
        return false;
    }
    // The new lists exist before the old ones go, and before any frame.
    newer->recordLists();
    // The old GL names are released while the old object still holds them. Swapping contents
    // rather than pointers keeps the entry's object at its address, and `newer` is destroyed on
    // return. An entry whose first allocation failed has no object to keep, so it simply takes the
    // new one.
    if (entry->model) {
        entry->model->releaseGlNames();
        entry->model->swapContents(*newer);
    } else {
        entry->model = std::move(newer);
    }
    std::printf("[3DS] Model '%s' stored\n", name.c_str());
    std::fflush(stdout);
    return true;
}

bool removeModel(const std::string& name) {
    // `link` points at the pointer that owns the current entry, so the head and a later entry are
    // unlinked in the same way.
    for (std::unique_ptr<ModelListEntry>* link = &modelList.head; *link; link = &(*link)->next) {
        if ((*link)->name != name) continue;
        // The entry is moved out before its successor takes its place; otherwise the rest of the
        // list would still hang from an entry being destroyed.
        std::unique_ptr<ModelListEntry> entry = std::move(*link);
        *link = std::move(entry->next);
        if (entry->model) entry->model->releaseGlNames();
        return true;
    }
    return false;
}

std::vector<std::string> modelsNamingMap(const std::string& mapName) {
    const std::string path = pathInData(mapName);
    std::vector<std::string> names;
    for (const ModelListEntry* entry = modelList.head.get(); entry != nullptr; entry = entry->next.get()) {
        if (!entry->model) continue;
        for (const std::string& mapPath : entry->model->mapPaths) {
            // With the modern maps a missing map's namesake is taken in its place.
            if (platform::equalsIgnoringCase(mapPath, path) ||
                (libraryOptions.modernMaps && platform::equalsIgnoringCase(texture::mapFileTaken(mapPath), path))) {
                names.push_back(entry->name);
                // One match is enough: an entry is listed once however many of its maps match.
                break;
            }
        }
    }
    return names;
}

void addModel(Model3DS* model, const std::string& name) {
    auto entry = std::make_unique<ModelListEntry>();
    entry->name = name;
    entry->model.reset(model);
    entry->next = std::move(modelList.head);
    modelList.head = std::move(entry);
}

Model3DS* findModel(const std::string& name) {
    const std::string withExtension = name + ".3ds";
    for (const ModelListEntry* entry = modelList.head.get(); entry != nullptr; entry = entry->next.get()) {
        if (platform::equalsIgnoringCase(entry->name, name) ||
            platform::equalsIgnoringCase(entry->name, withExtension)) {
            return entry->model.get();
        }
    }
    return nullptr;
}

// The -1 for no override reaches draw as texture 0.
void drawModelByName(const std::string& name, int texture) {
    Model3DS* model = findModel(name);
    if (model == nullptr) return;
    model->draw(texture == -1 ? 0u : static_cast<std::uint32_t>(texture), false);
}

ModelIndex::ModelIndex(const ModelList& list) {
    std::size_t position = 0;
    for (const ModelListEntry* entry = list.head.get(); entry != nullptr; entry = entry->next.get()) {
        // try_emplace keeps the entry already there, so the one nearest the head wins when names
        // differ only in case. The position advances for such duplicates too, which leaves gaps
        // but keeps the order. The pointers are not owning: removing a model leaves its pointer
        // here dangling, so an index must not be used past a removal.
        byLowerCaseName_.try_emplace(platform::lowerCasedAscii(entry->name), Entry{position++, entry->model.get()});
    }
}

Model3DS* ModelIndex::find(const std::string& name) const {
    // findModel takes the first entry that matches either name.
    const std::string lower = platform::lowerCasedAscii(name);
    const auto exact = byLowerCaseName_.find(lower);
    const auto withExtension = byLowerCaseName_.find(lower + ".3ds");
    const Entry* first = nullptr;
    // When both names exist the lower position decides: with "car.3ds" at 0 and "car" at 1, asking
    // for "car" gives the model of "car.3ds".
    for (const auto& found : {exact, withExtension}) {
        if (found != byLowerCaseName_.end() && (first == nullptr || found->second.position < first->position)) {
            first = &found->second;
        }
    }
    return first != nullptr ? first->model : nullptr;
}
