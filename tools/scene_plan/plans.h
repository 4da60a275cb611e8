// What the plan picture shows, gathered from the viewer's built-in layout or
// from a scene file and the model files beside it, and the scene_plan command.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/layout/scene_file_reader.h"
#include "tools/scene_plan/plan_svg.h"

namespace plan {

// The models of one folder, found by name as the viewer finds them: any
// letter case, ".3ds" optional; of several matches the one the folder search
// reports last (the model library keeps the newest first).
class ModelFolder {
public:
    explicit ModelFolder(std::string folder);
    // The path of the file `name` refers to, or none.
    std::optional<std::string> find(const std::string& name) const;

private:
    std::string folder_;
    std::vector<std::string> files_;
};

// The built-in layout (app/layout/builtin_layout.cpp) with the demo models' outlines;
// empty `problem` unless the table does not replay.
struct BuiltInPlan {
    PlanInput input;
    std::string problem;
};
BuiltInPlan builtInPlan();

// A scene file's layout, each model's outline read from its file in
// `folder`. `shownFile` and `shownFolder` are the names the picture gives.
// A model that is missing or unreadable is drawn as a cross and reported in
// `problems`, one console line per model file.
PlanInput scenePlan(const scenefile::Scene& scene, const ModelFolder& folder, const std::string& shownFile,
                    const std::string& shownFolder, std::vector<std::string>& problems);

// The scene_plan command (arguments without the program's name); console
// lines go to `err`. Returns the exit status.
//   OUT.svg                              the built-in layout's plan
//   --scene FILE [--data DIR] OUT.svg    a scene file's plan (DIR: FILE's folder)
//   --write-scene FILE                   the built-in layout as a scene file
int runScenePlan(const std::vector<std::string>& args, std::ostream& err);

}  // namespace plan
