// A scene file: the text a person writes to lay out a scene of their own
// (data/scene.txt). One statement a line:
//
//   place MODEL X Y Z [TURN]     the model's origin at (X, Y, Z), turned TURN
//                                degrees about y (+z towards +x)
//   walk RADIUS                  the eye stays within RADIUS - 1 of the origin
//   keep-out X1 Z1 X2 Z2         a rectangle the eye is kept out of
//   eye X Z TURN                 where the eye starts; TURN 0 looks towards +z
//   car MODEL X Z TURN STOP      the car's model, start, heading and stop circle
//   solid [EYE [STEP [RADIUS]]]  the placed models are solid: the eye stands EYE
//                                above the surface under it, steps at most STEP
//                                up or down and keeps RADIUS from other faces
//
// `#` starts a comment; blank lines, CR LF line ends, a UTF-8 byte-order mark
// and tabs are taken. Numbers are read with a decimal point in every locale.
// A line that cannot be used is reported and skipped; the rest still applies.
// Parsing needs no GL and no model library: whether a model exists is asked
// through a function.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/layout/builtin_layout.h"
#include "app/walk/body.h"
#include "app/walk/vehicle.h"

namespace scenefile {

struct Placement {
    std::string model;  // as written
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float turn = 0.0f;  // degrees about y; positive turns +z towards +x
    int line = 0;
};

struct KeepOut {
    double x1 = 0.0, z1 = 0.0, x2 = 0.0, z2 = 0.0;
};

// Meaningful only when given; otherwise the eye keeps initCamera's start.
struct EyeStart {
    double x = 0.0;
    double z = 0.0;
    double turn = 0.0;  // degrees; 0 looks towards +z, positive towards +x
    bool given = false;
    int line = 0;  // of the `eye` line, for messages
};

// A `solid` line's defaults: the walker's own body.
inline constexpr double kSolidEyeHeight = SolidBody{}.eye;  // above the surface underfoot
inline constexpr double kSolidStep = SolidBody{}.step;      // highest step up or down taken
inline constexpr double kSolidRadius = SolidBody{}.radius;  // the body's radius
// No value of a `solid` line may exceed this: a scene a thousand times the
// demo's scale still fits, and a body this size already outgrows what a float
// position resolves a step in.
inline constexpr double kSolidMaxValue = 100000.0;

// The eye height must be above 0 (an eye on the ground sees nothing of a
// scene); a step or a radius of 0 is taken (no step at all, a point body).
struct Solid {
    double eye = kSolidEyeHeight;
    double step = kSolidStep;
    double radius = kSolidRadius;
    int line = 0;  // of the `solid` line, for messages
};

// By default the built-in car: its model, and the vehicle's own start.
struct CarStart {
    std::string model = layout::kCarModel;
    float x = VehicleState{}.x;
    float z = VehicleState{}.z;
    float turn = 0.0f;                     // degrees; 0 drives towards +z, positive towards +x
    float stop = kStopRadius;              // radius of the stop circle round the origin
};

struct Scene {
    std::vector<Placement> placements;  // in file order
    double walkRadius = layout::kWalkRadius;
    std::vector<KeepOut> keepOuts;
    EyeStart eye;
    CarStart car;
    std::optional<Solid> solid;  // given by a `solid [EYE [STEP [RADIUS]]]` line
};

// Per-line messages shown before the summary lines; the rest are counted.
inline constexpr int kShownProblems = 20;
// Larger files are refused whole.
inline constexpr std::size_t kMaxFileBytes = 16u << 20;

struct Parsed {
    Scene scene;
    // Console lines in file order: "[SCENE] ERROR: '<path>' line L: ..." for
    // each line skipped, "[SCENE] WARNING: '<path>' line L: no model ..." for
    // a model `hasModel` does not know, at most kShownProblems of them, then
    // one line each for the errors and warnings not shown.
    std::vector<std::string> messages;
};

// `path` is the file's name as the console lines show it. `hasModel` says
// whether the scene's models include a name as written (any case, ".3ds"
// optional); when empty, every name is taken as present.
Parsed parse(std::string_view text, const std::string& path,
             const std::function<bool(const std::string&)>& hasModel = {});

// "[SCENE] Layout '<path>' loaded (N models placed)"
std::string loadedLine(const std::string& path, const Scene& scene);

// The eye's yaw (the camera's radians: 0 looks towards -z) for a turn in
// degrees as a scene file gives it (0 looks towards +z), and back.
double yawForTurn(double turnDegrees);
double turnForYaw(double yaw);

// The vehicle's heading (degrees, growing towards -x) for a car's turn.
float headingForTurn(float turnDegrees);

// The name a model line refers to, as the warning shows it: ".3ds" added
// when it does not end so already.
std::string modelFileName(const std::string& name);

}  // namespace scenefile
