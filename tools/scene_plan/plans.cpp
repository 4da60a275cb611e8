/*
 * Gathers everything a plan shows, from the built-in layout table or from a scene file, and writes
 * the drawn picture to a file. runScenePlan sorts the command line into one of three jobs: the
 * built-in plan, the plan of a scene file, or the built-in scene written out as scene text. Both
 * plan builders fill a PlanInput, which planSvg then turns into SVG. Pieces and car have to be in
 * place before the key is made, and a scene's plan is sized only once its positions are known.
 */
#include "tools/scene_plan/plans.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <set>

#include "app/layout/builtin_layout.h"
#include "app/walk/body.h"
#include "app/walk/camera.h"
#include "app/walk/vehicle.h"
#include "platform/folder_search.h"
#include "platform/file_bytes.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "tools/demo_scene/scene_models.h"
#include "tools/scene_plan/scene_writer.h"

namespace plan {

namespace {

// Pieces and the key point at these objects and are compared by address, so two styles with equal
// colours still count as different ones. A style has to be listed in kKeyOrder as well, or it is
// left out of the key.
constexpr Style kStraight{"#77787a", "#404144", "straight"};
constexpr Style kCrossing{"#a6a8ad", "#404144", "crossing"};
constexpr Style kJunction{"#5d5e61", "#2a2b2d", "crossroads, bend"};
constexpr Style kRoadEnd{"#d0342c", "#7a1712", "road end"};
constexpr Style kTank{"#f2f2ec", "#1f4e8c", "tank"};
constexpr Style kCar{"#e3001b", "#5c0009", "car"};
constexpr Style kTerrain{"#d2e2bb", "#8fa47a", "terrain"};
constexpr Style kOther{"#dccb9f", "#6b5a33", "other model"};
// The key lists the styles a plan uses in this order.
constexpr const Style* kKeyOrder[] = {&kStraight, &kCrossing, &kJunction, &kRoadEnd, &kTank, &kCar, &kTerrain, &kOther};

// How each model of the built-in scene is shown, and the demo model that
// gives its outline; the terrain has none in the built-in plan, whose ground
// it covers.
struct Kind {
    const char* model;
    scene::Model (*demoModel)();
    const Style* style;
};

// kindOf returns pointers into this array and demoBox uses them as cache keys, so the entries must
// stay where they are for the whole run.
const Kind kKinds[] = {
    {"land", nullptr, &kTerrain},
    {"droga_prosta.3ds", scene::straightRoadModel, &kStraight},
    {"droga_przejscie.3ds", scene::crossingModel, &kCrossing},
    {"droga_skrzyzowanie.3ds", scene::crossroadsModel, &kJunction},
    {"droga_zakret.3ds", scene::bendModel, &kJunction},
    {"droga_koniec.3ds", scene::roadEndModel, &kRoadEnd},
    {"zbiornik1.3ds", [] { return scene::tankModel(1); }, &kTank},
    {"zbiornik2.3ds", [] { return scene::tankModel(2); }, &kTank},
    {"zbiornik3.3ds", [] { return scene::tankModel(3); }, &kTank},
    {layout::kCarModel, scene::carModel, &kCar},
};

// A model name without its ".3ds", in lower case.
std::string stem(const std::string& name) {
    // Lower-casing comes first so that one suffix test also takes ".3DS": "Land.3DS" and "land"
    // both end up as "land".
    const std::string lower = platform::lowerCasedAscii(name);
    return lower.ends_with(".3ds") ? lower.substr(0, lower.size() - 4) : lower;
}

// Both names go through stem, so case and a missing extension make no difference. The result is
// null for a model the table doesn't list, and callers then fall back to kOther.
const Kind* kindOf(const std::string& model) {
    for (const Kind& kind : kKinds) {
        if (stem(kind.model) == stem(model)) return &kind;
    }
    return nullptr;
}

// The outline of a demo model, read from the bytes the demo scene writes.
std::optional<Box> demoBox(const Kind& kind) {
    // The boxes are kept for the whole run, so a model placed many times is built and measured
    // once. A footprint that could not be read is remembered too, as an empty optional.
    static std::map<const Kind*, std::optional<Box>> boxes;
    if (kind.demoModel == nullptr) return std::nullopt;
    const auto known = boxes.find(&kind);
    if (known != boxes.end()) return known->second;
    const writers::Bytes bytes = scene::modelFile(kind.demoModel());
    const Footprint footprint = readFootprint(bytes);
    std::optional<Box> box;
    if (footprint.status == Footprint::Status::Read) box = footprint.box;
    return boxes[&kind] = box;
}

// The frame draws the car with push, T(offset) T(x, 0, z) R(-heading), pop.
Matrix carMatrix(float x, float z, float heading) {
    // Each step multiplies on the right, so the offset and the position add up in world axes and
    // the turn comes last, spinning the model about its own origin. Turning first would swing the
    // offset round with the car. A heading of 90 becomes a turn of -90, which points the model's
    // +z along world -x.
    Matrix m = translated(identity<float>(), layout::kCarOffsetX, layout::kCarOffsetY, layout::kCarOffsetZ);
    return rotatedAboutY(translated(m, x, 0.0f, z), -heading);
}

// Only pieces with an outline count, since a style's colours appear nowhere else on the plan. The
// built-in terrain has no box and so gets no entry, while a style used by many pieces is listed
// once.
std::vector<const Style*> keyOf(const PlanInput& plan) {
    std::vector<const Style*> key;
    for (const Style* style : kKeyOrder) {
        const auto shows = [&](const Piece& p) { return p.box && p.style == style; };
        if (std::any_of(plan.pieces.begin(), plan.pieces.end(), shows) || shows(plan.car.piece)) key.push_back(style);
    }
    return key;
}

constexpr const char* kTitle =
    "Dolmira's scene seen from above (+y), x to the right, z downwards; units are model units";

// Built by appending: GCC 12 warns falsely on "(" + std::string.
std::string carNote() {
    std::string text = "the car is drawn at its position + (";
    text.append(doubleText(layout::kCarOffsetX)).append(", ").append(doubleText(layout::kCarOffsetY)).append(", ");
    return text.append(doubleText(layout::kCarOffsetZ)).append("), turned by its heading.");
}

std::string eyeNote(const std::string& keptOut) {
    return "The eye stays " + doubleText(kEyeHeight) +
           " above the ground, inside the walk circle and out of the dashed blue " + keptOut + ".";
}

// A value as a person wrote it: "1.7", not the double's seventeen digits.
std::string shortText(double value) {
    // "%g" keeps six significant digits, which hides the tail a float gains when widened: 1.7f is
    // about 1.70000005 as a double and prints as "1.7".
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// With `solid` the eye's height is over whatever surface is under it; two
// lines, as one would run past the picture's edge.
std::vector<std::string> solidNotes(const scenefile::Solid& solid) {
    return {"The models are solid: the eye stands " + shortText(solid.eye) +
                " above the surface under it, steps at most " + shortText(solid.step) + " up or down",
            "and keeps " + shortText(solid.radius) +
                " from every other face; it stays inside the walk circle and out of the dashed blue rectangles."};
}

std::string speedNote(double speed) {
    char text[120];
    std::snprintf(text, sizeof text,
                  "The car drives on from its start at %g units a frame and stops once it is outside its stop circle.",
                  speed);
    return text;
}

std::string folderJoin(const std::string& folder, const std::string& name) {
    // An empty folder must not gain a separator, as "/name" would point at the root instead of the
    // current folder. Either slash at the end counts as a separator already there.
    if (folder.empty()) return name;
    const char last = folder.back();
    return (last == '/' || last == '\\') ? folder + name : folder + platform::pathSeparator() + name;
}

}  // namespace

// The folder is listed once, here, so find works from that list and doesn't see files added later.
// The body reads folder_ because the parameter has been moved from.
ModelFolder::ModelFolder(std::string folder) : folder_(std::move(folder)) {
    for (const platform::FolderEntry& entry : platform::searchFolder(folder_, ".3ds")) {
        if (!entry.isDirectory) files_.push_back(entry.name);
    }
}

std::optional<std::string> ModelFolder::find(const std::string& name) const {
    const std::string withExtension = name + ".3ds";
    // The search runs from the back, so of several files that match, the last one listed wins. A
    // name matches with or without its extension, and the path returned carries the file's own
    // spelling rather than the caller's.
    for (auto file = files_.rbegin(); file != files_.rend(); ++file) {
        if (platform::equalsIgnoringCase(*file, name) || platform::equalsIgnoringCase(*file, withExtension)) {
            return folderJoin(folder_, *file);
        }
    }
    return std::nullopt;
}

BuiltInPlan builtInPlan() {
    BuiltInPlan result;
    const Replay replay = plan::replay(layout::sceneRows());
    // The plan is filled in even when the table is unbalanced; the caller has to look at problem
    // before drawing it.
    result.problem = replay.problem;
    PlanInput& plan = result.input;
    plan.title = kTitle;
    plan.subtitle = "Made by build/scene_plan from the viewer's layout table (app/layout/builtin_layout.cpp); outlines are "
                    "the demo models'";
    plan.walkRadius = layout::kWalkRadius;
    for (const layout::KeptFree& k : layout::kKeptFree) plan.keepOuts.push_back({k.x1, k.z1, k.x2, k.z2});
    for (const Placement& p : replay.placements) {
        // A model without a kind gets no box and no cross, so it shows up only as a row in the
        // table.
        const Kind* kind = kindOf(p.model);
        plan.pieces.push_back({p.model, p.matrix, kind ? demoBox(*kind) : std::nullopt, false,
                               kind ? kind->style : &kOther});
    }

    // A default VehicleState holds the car's start, so the plan follows any change made to those
    // defaults.
    const VehicleState start;
    // The pointer is used below without a null check because kKinds has an entry for kCarModel;
    // removing that entry would break this.
    const Kind* car = kindOf(layout::kCarModel);
    plan.car = {{layout::kCarModel, carMatrix(start.x, start.z, start.heading), demoBox(*car), false, &kCar},
                start.x, start.z, kStopRadius, start.speed};
    // The start view is read from the shared camera object, so it has to be set up first.
    initCamera();
    plan.eye = {camera.eyeX, camera.eyeZ, camera.yaw};
    plan.key = keyOf(plan);
    plan.notes = {
        "Position: where the model's own origin goes (dot); arrow: its own +z. The terrain, land, is drawn at (0, 1, 0).",
        "Roads and tanks are drawn in the outlines of the demo models; " + carNote(),
        eyeNote("squares round the tanks"),
        speedNote(start.speed),
    };
    return result;
}

PlanInput scenePlan(const scenefile::Scene& scene, const ModelFolder& folder, const std::string& shownFile,
                    const std::string& shownFolder, std::vector<std::string>& problems) {
    PlanInput plan;
    plan.title = kTitle;
    plan.subtitle = "Made by scene_plan from " + shownFile + "; outlines are those of the models in " + shownFolder;
    plan.framed = true;
    plan.walkRadius = scene.walkRadius;
    for (const scenefile::KeepOut& k : scene.keepOuts) plan.keepOuts.push_back({k.x1, k.z1, k.x2, k.z2});

    // Each model file is read once; one line for each that cannot be used.
    std::map<std::string, Footprint> read;
    std::vector<std::string> without;  // names drawn as crosses, with why, in file order
    std::set<std::string> noted;
    // Finds and measures one model's outline. An empty result makes the caller draw a cross, and
    // the reason has by then been noted in `without`.
    const auto outline = [&](const std::string& model) -> std::optional<Box> {
        const std::optional<std::string> path = folder.find(model);
        std::string why = "not found";
        if (path) {
            // The key is the path found, so two spellings of one name share a single read. Only
            // the first visit reads the file and reports a problem; later ones reuse the stored
            // status. A model with no file adds nothing to `problems` here.
            const auto [at, fresh] = read.try_emplace(*path);
            if (fresh) at->second = readFootprintFile(*path);
            if (at->second.status == Footprint::Status::Read) return at->second.box;
            why = describe(at->second.status);
            if (fresh) {
                problems.push_back("scene_plan: '" + *path + "' " + why + ": drawn as a cross where it is placed");
            }
        }
        // The set drops repeats, so a model placed ten times without a file is named once in the
        // note.
        const std::string entry = std::string(1, '\'').append(scenefile::modelFileName(model)).append("' ") + why;
        if (noted.insert(entry).second) without.push_back(entry);
        return std::nullopt;
    };
    const auto styleOf = [](const std::string& model) {
        const Kind* kind = kindOf(model);
        return kind ? kind->style : &kOther;
    };

    // The walk circle is drawn one unit inside walkRadius, so that rim, not the radius itself, is
    // what has to fit: a radius of 150 asks for 149.
    double reach = std::max({plan.walkRadius - 1.0, static_cast<double>(scene.car.stop)});
    const auto widen = [&](double x, double z) { reach = std::max({reach, std::fabs(x), std::fabs(z)}); };
    for (const scenefile::Placement& p : scene.placements) {
        const Matrix m = rotatedAboutY(translated(identity<float>(), p.x, p.y, p.z), p.turn);
        const std::optional<Box> box = outline(p.model);
        plan.pieces.push_back({p.model, m, box, !box, styleOf(p.model)});
        // Only the model's origin widens the plan, not its outline. A terrain much larger than the
        // scene is thus cut at the edge instead of shrinking everything else.
        widen(p.x, p.z);
    }
    const scenefile::CarStart& car = scene.car;
    const std::optional<Box> carBox = outline(car.model);
    // The scene's turn is converted to a heading first, because carMatrix expects one and negates
    // it. The speed comes from the VehicleState default, not from the scene.
    plan.car = {{car.model, carMatrix(car.x, car.z, scenefile::headingForTurn(car.turn)), carBox, !carBox, &kCar},
                car.x, car.z, car.stop, VehicleState{}.speed};
    widen(car.x, car.z);
    // A scene may leave the eye out, and the viewer's own start view is then used.
    if (scene.eye.given) {
        plan.eye = {scene.eye.x, scene.eye.z, scenefile::yawForTurn(scene.eye.turn)};
    } else {
        initCamera();
        plan.eye = {camera.eyeX, camera.eyeZ, camera.yaw};
    }
    widen(plan.eye.x, plan.eye.z);
    for (const KeepOut& k : plan.keepOuts) {
        widen(k.x1, k.z1);
        widen(k.x2, k.z2);
    }
    // This has to follow the last widen, as anything added later could fall outside the picture.
    // For a reach of 149 the wanted edge is 159.43; the step starts at 10, the factor 5 is the
    // first to leave under five ticks a side, and the edge rounds up to 160.
    fitPlan(plan, reach);

    plan.key = keyOf(plan);
    plan.notes = {
        "Position: where the model's own origin goes (dot); arrow: its own +z; outline: the model's extent on the ground.",
        "Each outline is read from the model's file; " + carNote(),
    };
    if (scene.solid) {
        for (std::string& note : solidNotes(*scene.solid)) plan.notes.push_back(std::move(note));
    } else {
        plan.notes.push_back(eyeNote("rectangles"));
    }
    plan.notes.push_back(speedNote(VehicleState{}.speed));
    if (!without.empty()) {
        std::string note = "Red: no usable model file, drawn as a cross at its origin:";
        std::size_t listed = 0;
        // Entries are added while the line stays under 120 characters, separators not counted. The
        // opening takes 58, so of five entries of 20 characters two fit, making 101; a third would
        // reach 121, and the line ends with "and 3 more".
        for (; listed < without.size() && note.size() + without[listed].size() < 120; ++listed) {
            note += (listed ? ", " : " ") + without[listed];
        }
        if (listed < without.size()) note += " and " + std::to_string(without.size() - listed) + " more";
        plan.notes.push_back(note);
    }
    return plan;
}

namespace {

bool writeText(const std::string& path, const std::string& text, std::ostream& err) {
    // Binary mode keeps each line end a single '\n' on every platform.
    std::ofstream file(path, std::ios::binary);
    file << text;
    // A failed open or write leaves the stream in a failed state, so this one test after the flush
    // catches both.
    if (!file.flush()) {
        err << "scene_plan: cannot write " << path << '\n';
        return false;
    }
    return true;
}

int usage(std::ostream& err) {
    err << "usage: scene_plan OUT.svg                              the plan of the built-in scene\n"
           "       scene_plan --scene FILE [--data DIR] OUT.svg    the plan of a scene file, with the models in DIR\n"
           "                                                      (by default the folder FILE is in)\n"
           "       scene_plan --write-scene FILE                   the built-in scene written as a scene file\n";
    // Exit status 2 marks a wrong command line; 1 is for work that failed.
    return 2;
}

// The folder part of a path, or "." when it has none.
std::string folderOf(const std::string& path) {
    const std::size_t cut = path.find_last_of("/\\");
    if (cut == std::string::npos) return ".";
    // A slash at the very start is kept, since "/a.txt" lies in "/" and not in an empty folder;
    // "x/a.txt" gives "x".
    return cut == 0 ? path.substr(0, 1) : path.substr(0, cut);
}

int drawScene(const std::string& sceneFile, const std::string& dataFolder, const std::string& out, std::ostream& err) {
    // The limit is one byte above the largest size accepted, so a file of exactly kMaxFileBytes
    // can be told from a longer one.
    const platform::FileBytes file(sceneFile, scenefile::kMaxFileBytes + 1);
    std::string text;
    switch (file.status()) {
        case platform::FileBytes::Status::Read:
            if (file.size() > scenefile::kMaxFileBytes) {
                err << "scene_plan: '" << sceneFile << "' is larger than " << (scenefile::kMaxFileBytes >> 20)
                    << " MiB\n";
                return 1;
            }
            text.assign(reinterpret_cast<const char*>(file.data()), file.size());
            break;
        // An empty file is not an error here: the text stays empty and goes to the parser like any
        // other.
        case platform::FileBytes::Status::Empty: break;
        case platform::FileBytes::Status::OpenFailed:
        case platform::FileBytes::Status::ReadFailed: err << "scene_plan: cannot read '" << sceneFile << "'\n"; return 1;
    }
    const ModelFolder folder(dataFolder);
    // The parser asks the same ModelFolder that later supplies the outlines, so both agree on
    // which models exist. Its messages are printed but don't stop the drawing; from here on only a
    // failed write gives a status of 1.
    const scenefile::Parsed parsed =
        scenefile::parse(text, sceneFile, [&](const std::string& name) { return folder.find(name).has_value(); });
    for (const std::string& line : parsed.messages) err << line << '\n';
    std::vector<std::string> problems;
    const PlanInput plan = scenePlan(parsed.scene, folder, sceneFile, dataFolder, problems);
    for (const std::string& line : problems) err << line << '\n';
    return writeText(out, planSvg(plan), err) ? 0 : 1;
}

}  // namespace

int runScenePlan(const std::vector<std::string>& args, std::ostream& err) {
    std::optional<std::string> sceneFile, dataFolder, writeScene, out;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Points at the variable the option fills, or is null for any other argument. An option
        // given twice, or last with no value after it, ends in the usage text.
        std::optional<std::string>* option = arg == "--scene"         ? &sceneFile
                                             : arg == "--data"        ? &dataFolder
                                             : arg == "--write-scene" ? &writeScene
                                                                      : nullptr;
        if (option != nullptr) {
            if (i + 1 == args.size() || option->has_value()) return usage(err);
            *option = args[++i];
        } else if (arg.starts_with("--") || out) {
            return usage(err);
        } else {
            out = arg;
        }
    }
    if (writeScene) {
        // This job names its own output file, so none of the other arguments may come with it.
        if (sceneFile || dataFolder || out) return usage(err);
        const std::string text = builtInSceneText();
        // Empty text stands for a layout table that doesn't balance; the replay is run again just
        // to get the reason for the message.
        if (text.empty()) {
            err << "scene_plan: the layout table is unbalanced: " << plan::replay(layout::sceneRows()).problem << '\n';
            return 1;
        }
        return writeText(*writeScene, text, err) ? 0 : 1;
    }
    // A data folder means something only together with a scene file, as the built-in plan takes
    // its outlines from the demo models.
    if (!out || (dataFolder && !sceneFile)) return usage(err);
    if (sceneFile) return drawScene(*sceneFile, dataFolder.value_or(folderOf(*sceneFile)), *out, err);

    const BuiltInPlan builtIn = builtInPlan();
    // Checked before anything is written, so an unbalanced table leaves an existing output file
    // untouched.
    if (!builtIn.problem.empty()) {
        err << "scene_plan: the layout table is unbalanced: " << builtIn.problem << '\n';
        return 1;
    }
    return writeText(*out, planSvg(builtIn.input), err) ? 0 : 1;
}

}  // namespace plan
