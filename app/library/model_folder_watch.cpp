#include "app/library/model_folder_watch.h"

#include <algorithm>

#include "app/library/data_folder.h"
#include "app/library/model_library.h"
#include "platform/console.h"

ModelFolderWatch modelFolderWatch;

std::string ModelFolderWatch::folder() const { return dataFolderPath().value_or(std::string()); }

std::vector<platform::StampedEntry> ModelFolderWatch::readWholeFolder() const {
    std::vector<platform::StampedEntry> files;
    platform::FolderScan scan(folder());
    while (scan.next(kEntriesPerCheck, ReloadRules::endings(loadOptions().modernMaps), files)) {
    }
    return files;
}

void ModelFolderWatch::noteBeforeLoad() {
    // Asked to report changes before the folder is read: one made meanwhile
    // brings a look.
    changes_ = std::make_unique<platform::FolderChanges>(folder());
    noted_ = readWholeFolder();
}

void ModelFolderWatch::start(Clock::time_point now) {
    lastLook_ = lastRead_ = now;
    if (!noted_) noteBeforeLoad();
    std::vector<platform::StampedEntry> files;
    std::vector<std::string> held;
    for (const ModelListEntry* entry = modelList.head.get(); entry != nullptr; entry = entry->next.get())
        held.push_back(entry->name);
    const auto isHeld = [&](const std::string& name) { return std::find(held.begin(), held.end(), name) != held.end(); };
    for (const platform::StampedEntry& entry : *noted_) {
        // A model that came before the load but after the note is not here;
        // one that went in between is not held, and loads if it returns.
        if (!ReloadRules::isModelName(entry.name) || entry.isDirectory || isHeld(entry.name)) files.push_back(entry);
    }
    for (const std::string& name : held) {
        const bool noted = std::any_of(noted_->begin(), noted_->end(),
                                       [&](const platform::StampedEntry& e) { return e.name == name; });
        // No version of it was noted: a stamp no file has, so that it is read again.
        if (!noted) files.push_back({name, platform::FileStamp{-1, 0}, false});
    }
    noted_.reset();
    rules_.start(files);
}

void ModelFolderWatch::step(Clock::time_point now) {
    // What is built from a loaded model (its solid form) is built in a step
    // of its own, after the one that loaded it.
    if (!loadedUntold_.empty()) {
        const std::vector<std::string> loaded = std::move(loadedUntold_);
        loadedUntold_.clear();
        if (modelsChanged_) modelsChanged_(loaded);
        return;
    }
    if (actionsPending()) {
        actOnPending();
        return;
    }
    if (!scan_) {
        if (now - lastLook_ < kLookEvery) return;
        lastLook_ = now;
        // A quiet folder is not read. Changes made while it is read are
        // reported at the next ask, and bring the next look.
        const bool changed = !changes_ || changes_->changedSinceLastAsked();
        if (!changed && !rules_.waiting() && now - lastRead_ < kLookAnyway) return;
        lastRead_ = now;
        found_.clear();
        scan_ = std::make_unique<platform::FolderScan>(folder());
    }
    // The budget is measured on the real clock, whatever clock `now` is from.
    const Clock::time_point begin = Clock::now();
    while (scan_->next(kEntriesPerCheck, ReloadRules::endings(loadOptions().modernMaps), found_)) {
        if (Clock::now() - begin >= kStepBudget) return;
    }
    scan_.reset();
    const auto actions = rules_.look(found_, now, [](const std::string& name) { return statedModelLength(pathInData(name)); });
    pending_.assign(actions.begin(), actions.end());
    tried_.clear();
    actOnPending();
}

void ModelFolderWatch::actOnPending() {
    using Kind = ReloadRules::Action::Kind;
    std::vector<std::string> dropped;  // told at once: nothing may point to them after this step
    std::vector<std::string>& changed = loadedUntold_;
    bool loaded = false;
    while (!loaded && actionsPending()) {
        if (!mapModels_.empty()) {
            const std::string model = std::move(mapModels_.front());
            mapModels_.pop_front();
            // A model whose own file changed in this look was read again already.
            if (std::find(tried_.begin(), tried_.end(), model) != tried_.end()) continue;
            tried_.push_back(model);
            if (!mapAnnounced_) platform::printLine("[3DS] Map '" + pathInData(mapName_) + "' changed");
            mapAnnounced_ = true;
            loaded = true;
            if (reloadModel(model)) changed.push_back(model);
            continue;
        }
        const ReloadRules::Action action = std::move(pending_.front());
        pending_.pop_front();
        const std::string& name = action.name;
        switch (action.kind) {
            case Kind::Wait: break;
            case Kind::Load:
                loadNewModel(name);
                changed.push_back(name);
                loaded = true;
                break;
            case Kind::Reload:
                platform::printLine("[3DS] Model '" + pathInData(name) + "' changed");
                tried_.push_back(name);
                if (reloadModel(name)) changed.push_back(name);
                loaded = true;
                break;
            case Kind::Drop:
                if (removeModel(name)) {
                    platform::printLine("[3DS] Model '" + pathInData(name) + "' removed");
                    dropped.push_back(name);
                }
                break;
            case Kind::MapChanged: {
                const std::vector<std::string> models = modelsNamingMap(name);
                mapModels_.assign(models.begin(), models.end());
                mapName_ = name;
                mapAnnounced_ = false;
                break;
            }
        }
    }
    if (!dropped.empty() && modelsChanged_) modelsChanged_(dropped);
}
