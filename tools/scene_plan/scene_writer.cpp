/*
 * Builds the text of a scene file from the built-in layout. The layout table is replayed in double
 * precision first, and a replay problem ends the work with an empty string, so no partial scene
 * comes back. The statements then follow in a fixed order: models, walk area, eye, car. Numbers go
 * through floatText() or doubleText(), which share the same snapping to whole numbers and differ
 * in the precision they keep.
 */
#include "tools/scene_plan/scene_writer.h"

#include <cmath>
#include <cstdio>

#include "app/layout/builtin_layout.h"
#include "app/layout/scene_file_reader.h"
#include "app/walk/camera.h"
#include "app/walk/vehicle.h"
#include "tools/scene_plan/placement.h"

namespace plan {

namespace {

// The layout's values are whole numbers and quarter turns; a double replay
// leaves them within a few units in the last place of that, far inside this.
constexpr double kWholeTolerance = 1e-9;

// The tolerance is absolute up to 1 and grows with the value beyond that. For example,
// -75.99999999999997 lies about 3e-14 from -76 and becomes -76, while 0.5 is far from any whole
// number and passes unchanged.
double snapped(double value) {
    const double whole = std::round(value);
    const double v = std::fabs(value - whole) <= kWholeTolerance * std::max(1.0, std::fabs(value)) ? whole : value;
    return v == 0.0 ? 0.0 : v;  // no "-0"
}

std::string formatted(const char* format, double value) {
    char text[40];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

constexpr const char* kHeader =
    "# A Dolmira scene file: the demo's own layout, written by `scene_plan --write-scene`.\n"
    "#\n"
    "# To lay out a scene of your own, copy or rename this file to data/scene.txt,\n"
    "# in the data folder beside the viewer, and edit it: the viewer then takes its\n"
    "# scene from this file instead of the built-in one, and picks up changes to it\n"
    "# while it runs. The guide, docs/own-scene.md (in the docs folder beside data/),\n"
    "# tells more. Draw its plan, seen from above, with\n"
    "#   scene_plan --scene data/scene.txt --data data plan.svg\n"
    "#\n"
    "# One statement a line; lengths in model units, turns in degrees about y\n"
    "# (a positive turn takes +z towards +x); '#' starts a comment.\n"
    "#   place MODEL X Y Z [TURN]   the model's own origin at (X, Y, Z), then turned\n"
    "#   walk RADIUS                the eye stays within RADIUS - 1 of the origin\n"
    "#   keep-out X1 Z1 X2 Z2       a rectangle the eye is kept out of\n"
    "#   eye X Z TURN               where the eye starts; TURN 0 looks towards +z\n"
    "#   car MODEL X Z TURN STOP    the car's model, start, heading (0 drives towards +z)\n"
    "#                              and the radius of the circle it stops outside\n";

// The `solid` statement's lines of the header, with the defaults it takes.
std::string solidHeader() {
    const auto value = [](double v) { return formatted("%g", v); };
    // Each of these lines starts with '#', so the written scene describes `solid` without
    // switching it on.
    return "#   solid [EYE [STEP [RADIUS]]] the models are solid: the eye stands EYE above the\n"
           "#                              surface under it (" + value(scenefile::kSolidEyeHeight) +
           "), steps at most STEP up or down (" + value(scenefile::kSolidStep) + ")\n"
           "#                              and keeps RADIUS from walls (" + value(scenefile::kSolidRadius) + ")\n";
}

}  // namespace

// Snapping comes before the narrowing to float, so replay noise is gone by then. Nine significant
// digits tell any two floats apart: 0.1 is written as 0.100000001 and reads back as the same
// float.
std::string floatText(double value) {
    const auto f = static_cast<float>(snapped(value));
    return formatted("%.9g", f == 0.0f ? 0.0 : static_cast<double>(f));
}

std::string doubleText(double value) { return formatted("%.17g", snapped(value)); }

std::string builtInSceneText() {
    const ReplayOf<double> replay = replayPrecise(layout::sceneRows());
    if (!replay.problem.empty()) return "";
    std::string text = kHeader + solidHeader();

    text += "\n# The models, in the viewer's drawing order.\n";
    for (const PlacementOf<double>& p : replay.placements) {
        const PreciseMatrix& m = p.matrix;
        text += "place " + p.model + ' ' + floatText(m[12]) + ' ' + floatText(m[13]) + ' ' + floatText(m[14]);
        // The turn is compared as text, after rounding, so a tiny remainder counts as no turn and
        // the optional field is left out.
        const std::string turn = floatText(turnOf(m));
        text += (turn == "0" ? std::string() : ' ' + turn) + '\n';
    }

    text += "\n# The walk area: a circle round the origin, and a square round each tank.\n";
    text += "walk " + doubleText(layout::kWalkRadius) + '\n';
    for (const layout::KeptFree& k : layout::kKeptFree) {
        // The reason follows a '#' and must stay on one line; anything after a line break in it
        // would be read as a statement.
        text += "keep-out " + doubleText(k.x1) + ' ' + doubleText(k.z1) + ' ' + doubleText(k.x2) + ' ' +
                doubleText(k.z2) + "   # " + k.why + '\n';
    }

    // The eye's values come from the shared camera object, so this call has to precede the reads
    // below.
    initCamera();
    text += "\n# Where the eye starts, and the car.\n";
    text += "eye " + doubleText(camera.eyeX) + ' ' + doubleText(camera.eyeZ) + ' ' +
            formatted("%.17g", scenefile::turnForYaw(camera.yaw)) + '\n';
    // A default-constructed state supplies the car's start. Its heading runs opposite to the
    // file's TURN, hence the minus sign.
    const VehicleState car;
    text += std::string("car ") + layout::kCarModel + ' ' + floatText(car.x) + ' ' + floatText(car.z) + ' ' +
            floatText(-car.heading) + ' ' + floatText(kStopRadius) + '\n';
    return text;
}

}  // namespace plan
