#include "app/library/model_folder_watch.h"

#include <algorithm>

#include "app/library/data_folder.h"
#include "app/library/model_library.h"
#include "platform/console.h"

std::string ModelFolderWatch::folder() const { return dataFolderPath().value_or(std::string()); }

void ModelFolderWatch::start(Clock::time_point now) {
    lastLook_ = lastRead_ = now;
    const std::string path = folder();
    // Asked to report changes before the folder is read: one made meanwhile
    // brings a look.
    changes_ = std::make_unique<platform::FolderChanges>(path);
    std::vector<platform::StampedEntry> files;
    platform::FolderScan scan(path);
    while (scan.next(kEntriesPerCheck, ReloadRules::endings(), files)) {
    }
    rules_.start(files);
}

void ModelFolderWatch::step(Clock::time_point now) {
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
    while (scan_->next(kEntriesPerCheck, ReloadRules::endings(), found_)) {
        if (Clock::now() - begin >= kStepBudget) return;
    }
    scan_.reset();
    act(rules_.look(found_, now, [](const std::string& name) { return statedModelLength(pathInData(name)); }));
}

void ModelFolderWatch::act(const std::vector<ReloadRules::Action>& actions) {
    using Kind = ReloadRules::Action::Kind;
    std::vector<std::string> changed;
    std::vector<std::string> tried;  // models loaded again in this look, whether or not they loaded
    for (const ReloadRules::Action& action : actions) {
        const std::string& name = action.name;
        switch (action.kind) {
            case Kind::Wait: break;
            case Kind::Load:
                loadNewModel(name);
                changed.push_back(name);
                break;
            case Kind::Reload:
                platform::printLine("[3DS] Model '" + pathInData(name) + "' changed");
                tried.push_back(name);
                if (reloadModel(name)) changed.push_back(name);
                break;
            case Kind::Drop:
                if (removeModel(name)) {
                    platform::printLine("[3DS] Model '" + pathInData(name) + "' removed");
                    changed.push_back(name);
                }
                break;
            case Kind::MapChanged: {
                bool announced = false;
                for (const std::string& model : modelsNamingMap(name)) {
                    // A model whose own file changed in this look was read again already.
                    if (std::find(tried.begin(), tried.end(), model) != tried.end()) continue;
                    tried.push_back(model);
                    if (!announced) platform::printLine("[3DS] Map '" + pathInData(name) + "' changed");
                    announced = true;
                    if (reloadModel(model)) changed.push_back(model);
                }
                break;
            }
        }
    }
    if (!changed.empty() && modelsChanged_) modelsChanged_(changed);
}
