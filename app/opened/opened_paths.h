// What the paths of the command line open: a scene folder (a folder holding
// data/), or model files, the .3ds files of any other folder given among
// them. No GL.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace opened {

struct OpenPlan {
    // A folder holding data/: the viewer runs in it as if started there.
    std::optional<std::string> sceneFolder;
    // Model files: each path given that is not a folder, as given (missing
    // or not a model: the loader says so), and a folder's .3ds files in
    // name order, each as the folder's path, a separator and its name.
    std::vector<std::string> files;
    // Warnings and errors, in the order of the paths: a folder without
    // models, paths left out beside a scene folder, a path the program
    // cannot hold.
    std::vector<std::string> lines;
};

OpenPlan planFor(const std::vector<std::string>& paths);

// Makes `folder` the current folder, as if the program were started in it;
// prints an ERROR line naming it and returns false when it cannot.
bool enterFolder(const std::string& folder);

// `folder` and `name` with one separator between them.
std::string joinPath(const std::string& folder, const std::string& name);

// The folder a model path names, for files made beside it (empty for a
// bare name: the current folder); a folder path names itself.
std::string folderOf(const std::string& path);

}  // namespace opened
