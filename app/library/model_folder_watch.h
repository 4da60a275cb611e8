// The watch on the model and map files of data/ while the viewer runs: a
// saved, added or removed model shows from the next frame on, without a
// restart. About once a second, when the system reports a change in the
// folder (or cannot tell) or a changed file is still waited for, and at
// least every kLookAnyway, the folder is read, for at most kStepBudget per
// idle step, so that a folder of thousands of files never costs one frame
// much; the complete read goes to ReloadRules, and its decisions are carried
// out here on the model library, at most one model loaded per idle step, so
// that the view keeps moving while a folder fills.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/library/reload_rules.h"
#include "platform/folder_changes.h"
#include "platform/folder_scan.h"

class ModelFolderWatch {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr Clock::duration kLookEvery = ReloadRules::kDataFolder.lookEvery;
    // The folder is read this often even when no change was reported, for
    // changes a system does not report.
    static constexpr Clock::duration kLookAnyway = std::chrono::seconds(10);
    // Reading the folder stops for the frame once this has passed (it is
    // checked every kEntriesPerCheck entries).
    static constexpr Clock::duration kStepBudget = std::chrono::microseconds(250);
    static constexpr std::size_t kEntriesPerCheck = 8;

    // Called with the names of the files of models removed, before the next
    // frame; and of models loaded or reloaded, in the idle step after the
    // one that loaded them (they are drawn in between, their old solid form
    // still walked), so that the load and what is built from the model share
    // no step.
    using ModelsChanged = std::function<void(const std::vector<std::string>& files)>;

    explicit ModelFolderWatch(ModelsChanged modelsChanged = {}) : modelsChanged_(std::move(modelsChanged)) {}
    // Whom to tell from now on (the program's edge tells the layout in use).
    void tellChangesTo(ModelsChanged modelsChanged) { modelsChanged_ = std::move(modelsChanged); }

    // Start-up, right before the library is loaded: notes the files as they
    // are then, and asks the system to report changes from then on. A file
    // saved while the library loads is then seen as changed at the first
    // look. Prints nothing and makes no GL call.
    void noteBeforeLoad();
    // Start-up, right after the library is loaded: the versions noted before
    // the load are the ones taken; a model the library holds that the note
    // did not see is read again at the first look, and one noted but not
    // loaded is loaded then. Without a note, notes the files now.
    void start(Clock::time_point now);

    // Every idle step: carries out the next decisions of the last look, up
    // to one model's load; else reads the next few entries of a look under
    // way, or starts one when kLookEvery has passed since the last one
    // began. Needs the GL context.
    void step(Clock::time_point now);

    // Whether a look is under way: its reading of the folder is not done.
    bool lookUnderWay() const { return scan_ != nullptr; }
    // Whether decisions of a finished look still wait for their steps.
    bool actionsPending() const { return !pending_.empty() || !mapModels_.empty(); }

private:
    std::string folder() const;
    std::vector<platform::StampedEntry> readWholeFolder() const;
    // Carries out the pending decisions in order until one has loaded a
    // model; tells modelsChanged_ of models removed.
    void actOnPending();

    ModelsChanged modelsChanged_;
    ReloadRules rules_;
    std::unique_ptr<platform::FolderChanges> changes_;
    std::unique_ptr<platform::FolderScan> scan_;  // the look under way, if any
    std::vector<platform::StampedEntry> found_;
    std::optional<std::vector<platform::StampedEntry>> noted_;  // by noteBeforeLoad
    std::deque<ReloadRules::Action> pending_;                   // decisions of the last look not yet carried out
    std::deque<std::string> mapModels_;  // models still to read again for the map `mapName_`
    std::string mapName_;
    bool mapAnnounced_ = false;
    std::vector<std::string> tried_;
    std::vector<std::string> loadedUntold_;  // loaded or reloaded, modelsChanged_ not yet called  // models read again in this look, whether or not they loaded
    Clock::time_point lastLook_{};
    Clock::time_point lastRead_{};  // the last look that read the folder
};

// The viewer's own; the program's edge has it tell the layout in use of
// every change.
extern ModelFolderWatch modelFolderWatch;
