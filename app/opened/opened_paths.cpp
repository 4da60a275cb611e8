/*
 * Sorts the given paths into one scene folder or a list of model files, with messages gathered in
 * the plan rather than printed, and offers the path helpers this needs. planFor touches no model
 * and leaves the current folder alone; enterFolder is the step that changes it, after which
 * relative paths resolve from the new folder.
 */
#include "app/opened/opened_paths.h"

#include <algorithm>

#include "platform/console.h"
#include "platform/folder_search.h"
#include "platform/paths.h"

namespace opened {

namespace {

bool endsWithSeparator(const std::string& path) {
    // A '/' counts even where the platform's own separator is another character.
    return !path.empty() && (path.back() == '/' || path.back() == platform::pathSeparator());
}

}  // namespace

bool enterFolder(const std::string& folder) {
    if (platform::setCurrentDirectory(folder)) return true;
    platform::printLine("[OPEN] ERROR: Could not enter the folder '" + folder + "'");
    return false;
}

std::string joinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    return endsWithSeparator(folder) ? folder + name : folder + platform::pathSeparator() + name;
}

std::string folderOf(const std::string& path) {
    if (platform::isFolder(path)) return path;
    const std::size_t cut = path.find_last_of(std::string("/") + platform::pathSeparator());
    if (cut == std::string::npos) return "";  // the current folder
    // A cut at 0 keeps the separator, so "/house.3ds" gives "/" and not the empty string that
    // means the current folder; "models/house.3ds" gives "models".
    return cut == 0 ? path.substr(0, 1) : path.substr(0, cut);
}

OpenPlan planFor(const std::vector<std::string>& paths) {
    OpenPlan plan;
    // A scene folder opens alone: the first one given.
    for (const std::string& path : paths) {
        // Settled before the main loop, so that paths given ahead of the scene folder are reported
        // as left out too.
        if (platform::isFolder(path) && platform::isFolder(joinPath(path, "data"))) {
            plan.sceneFolder = path;
            break;
        }
    }
    for (const std::string& path : paths) {
        if (!platform::pathCanBeHeld(path)) {
            plan.lines.push_back("[OPEN] ERROR: Path '" + path + "' has characters this program cannot hold");
            continue;
        }
        if (plan.sceneFolder) {
            // Compared as text: the same folder given twice in the same spelling draws no warning.
            if (path != *plan.sceneFolder)
                plan.lines.push_back("[OPEN] WARNING: '" + path + "' left out: the scene folder '" +
                                     *plan.sceneFolder + "' opens alone");
            continue;
        }
        if (!platform::isFolder(path)) {
            plan.files.push_back(path);
            continue;
        }
        std::vector<std::string> names;
        for (const platform::FolderEntry& entry : platform::searchFolder(path, ".3ds")) {
            if (!entry.isDirectory) names.push_back(entry.name);
        }
        // Sorted within one folder only, so the order of the given paths holds; capitals come
        // before small letters.
        std::sort(names.begin(), names.end());
        if (names.empty()) plan.lines.push_back("[OPEN] WARNING: Folder '" + path + "' holds no models");
        for (const std::string& name : names) plan.files.push_back(joinPath(path, name));
    }
    return plan;
}

}  // namespace opened
