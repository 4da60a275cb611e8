// The watch on the model and map files of data/ while the viewer runs: a
// saved, added or removed model shows from the next frame on, without a
// restart. About once a second, when the system reports a change in the
// folder (or cannot tell) or a changed file is still waited for, and at
// least every kLookAnyway, the folder is read, for at most kStepBudget per idle step, so that a folder of
// thousands of files never costs one frame much; the complete read goes to
// ReloadRules, and its decisions are carried out here on the model library.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/library/reload_rules.h"
#include "platform/folder_changes.h"
#include "platform/folder_scan.h"

class ModelFolderWatch {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr Clock::duration kLookEvery = std::chrono::seconds(1);
    // The folder is read this often even when no change was reported, for
    // changes a system does not report.
    static constexpr Clock::duration kLookAnyway = std::chrono::seconds(10);
    // Reading the folder stops for the frame once this has passed (it is
    // checked every kEntriesPerCheck entries).
    static constexpr Clock::duration kStepBudget = std::chrono::microseconds(250);
    static constexpr std::size_t kEntriesPerCheck = 8;

    // Called after any model was loaded, reloaded or removed, with the
    // names of those files, before the next frame.
    using ModelsChanged = std::function<void(const std::vector<std::string>& files)>;

    explicit ModelFolderWatch(ModelsChanged modelsChanged) : modelsChanged_(std::move(modelsChanged)) {}

    // Start-up, right after the library is loaded: notes the files as they
    // are. Prints nothing and makes no GL call.
    void start(Clock::time_point now);

    // Every idle step: reads the next few entries of a look under way, or
    // starts one when kLookEvery has passed since the last one began. A
    // finished look is acted on at once (needs the GL context).
    void step(Clock::time_point now);

    // Whether a look is under way: its reading of the folder is not done.
    bool lookUnderWay() const { return scan_ != nullptr; }

private:
    std::string folder() const;
    void act(const std::vector<ReloadRules::Action>& actions);

    ModelsChanged modelsChanged_;
    ReloadRules rules_;
    std::unique_ptr<platform::FolderChanges> changes_;
    std::unique_ptr<platform::FolderScan> scan_;  // the look under way, if any
    std::vector<platform::StampedEntry> found_;
    Clock::time_point lastLook_{};
    Clock::time_point lastRead_{};  // the last look that read the folder
};

// The viewer's own, telling the layout in use of every change (set up by the
// program's edge).
extern ModelFolderWatch modelFolderWatch;
