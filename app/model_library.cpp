/*
 * Loads the .3ds files in the current folder's data folder into a linked list that owns the
 * models, and finds and draws them by name, ignoring letter case and with the .3ds ending
 * optional. New entries go to the front, so of two that match, the one added later wins.
 * ModelIndex answers the same lookups from a map filled in one pass over the list; it holds plain
 * pointers and misses later additions, so build it again after the list changes.
 */
#include "app/model_library.h"

#include <cstdio>
#include <new>

#include "platform/folder_search.h"
#include "platform/paths.h"
#include "platform/text.h"

ModelList modelList;

void loadModelLibrary() {
    const auto cwd = platform::currentDirectory();
    if (!cwd) return;
    const char separator = platform::pathSeparator();
    const std::string folder = "data";
    for (const platform::FolderEntry& entry : platform::searchFolder(*cwd + separator + folder, ".3ds")) {
        if (entry.isDirectory) continue;
        const std::string path = folder + separator + entry.name;
        addModel(new (std::nothrow) Model3DS(path.c_str(), 1.0f), entry.name);
        std::printf("[3DS] Model '%s' stored\n", entry.name.c_str());
        std::fflush(stdout);
    }
}

void addModel(Model3DS* model, const std::string& name) {
    auto entry = std::make_unique<ModelListEntry>();
    entry->name = name;
    entry->model.reset(model);
    // The old chain must move into the new entry first; overwriting head before that would destroy
    // every model already listed.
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

void drawModelByName(const std::string& name, int texture) {
    Model3DS* model = findModel(name);
    if (model == nullptr) return;
    model->draw(texture == -1 ? 0u : static_cast<std::uint32_t>(texture), false);
}

ModelIndex::ModelIndex(const ModelList& list) {
    std::size_t position = 0;
    for (const ModelListEntry* entry = list.head.get(); entry != nullptr; entry = entry->next.get()) {
        // Of names differing only in case, the one nearest the head stays; position advances for
        // the dropped one too, so it remains the place in the list.
        byLowerCaseName_.try_emplace(platform::lowerCasedAscii(entry->name), Entry{position++, entry->model.get()});
    }
}

Model3DS* ModelIndex::find(const std::string& name) const {
    // findModel takes the first entry that matches either name.
    const std::string lower = platform::lowerCasedAscii(name);
    const auto exact = byLowerCaseName_.find(lower);
    const auto withExtension = byLowerCaseName_.find(lower + ".3ds");
    const Entry* first = nullptr;
    for (const auto& found : {exact, withExtension}) {
        // With "house.3ds" at position 1 and "house" at 4, looking up "house" gives the model at
        // 1.
        if (found != byLowerCaseName_.end() && (first == nullptr || found->second.position < first->position)) {
            first = &found->second;
        }
    }
    return first != nullptr ? first->model : nullptr;
}
