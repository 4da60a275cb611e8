// scene_plan: the plan of a scene seen from above, as an SVG picture, drawn
// from the viewer's own layout table (docs/scene-plan.svg) or from a scene
// file and its models; and the built-in layout written as a scene file. See
// plans.h for the arguments.
#include <iostream>
#include <string>
#include <vector>

#include "tools/scene_plan/plans.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return plan::runScenePlan(args, std::cerr);
}
