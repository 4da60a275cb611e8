/*
 * Keeps the layout in use in step with the scene file on disk. Finding a new or changed file leads
 * to parsing it, resolving its model names to pointers, and writing walk area, car and eye through
 * the references in targets_. The solid world is built last, from the resolved placements, so the
 * layout must be stored before it is applied. A removed or unreadable file leads back to the
 * built-in layout. The start call comes before any look, as it alone applies the file's eye and
 * car starts.
 */
#include "app/layout_file.h"

#include <algorithm>
#include <limits>

#include "app/model_library.h"
#include "app/scene_layout.h"
#include "app/walker.h"
#include "platform/console.h"
#include "platform/folder_search.h"
#include "platform/mapped_file.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace {

constexpr const char* kFolder = "data";
constexpr const char* kFileName = "scene.txt";

}  // namespace

// Holds references, so applying a layout writes straight into the program's own camera, walk area
// and car.
LayoutWatch layoutWatch({camera, walkArea, vehicle});

void LayoutWatch::start(Clock::time_point now) {
    lastLook_ = now;
    seenPath_ = findFile();
    if (!seenPath_) return;
    // Stamped before the file is read, so an edit made during the reading shows as a different
    // stamp at the next look.
    seenStamp_ = platform::fileStamp(*seenPath_);
    takeUp(*seenPath_, true);
}

void LayoutWatch::look(Clock::time_point now) {
    if (now - lastLook_ < kLookEvery) return;
    lastLook_ = now;
    const std::optional<std::string> path = findFile();
    if (!path) {
        // Only a file seen before is announced as removed; with none since start-up, nothing is
        // printed or reset.
        if (seenPath_) {
            platform::printLine("[SCENE] Layout '" + *seenPath_ + "' removed: built-in layout restored");
            useBuiltIn();
        }
        seenPath_.reset();
        seenStamp_.reset();
        return;
    }
    const std::optional<platform::FileStamp> stamp = platform::fileStamp(*path);
    if (path == seenPath_ && stamp == seenStamp_) return;
    seenPath_ = path;
    // Noted before the file is taken up, so a file that is refused prints its error once and is
    // not tried again until its path or stamp changes.
    seenStamp_ = stamp;
    takeUp(*path, false);
}

// data/scene.txt in any letter case, named as the folder reports it.
std::optional<std::string> LayoutWatch::findFile() const {
    const auto cwd = platform::currentDirectory();
    if (!cwd) return std::nullopt;
    const char separator = platform::pathSeparator();
    for (const platform::FolderEntry& entry : platform::searchFolder(*cwd + separator + kFolder, ".txt")) {
        if (platform::equalsIgnoringCase(entry.name, kFileName)) return kFolder + std::string(1, separator) + entry.name;
    }
    return std::nullopt;
}

void LayoutWatch::takeUp(const std::string& path, bool starting) {
    // Mapping takes regular files only and never waits: a folder or a named
    // pipe under the name is refused here.
    const platform::MappedFile file(path);
    std::string_view text;
    switch (file.status()) {
        case platform::MappedFile::Status::Mapped:
            text = {reinterpret_cast<const char*>(file.data()), file.size()};
            break;
        // An empty file is no error: it goes on to the parser as empty text and replaces the
        // layout in use.
        case platform::MappedFile::Status::Empty: break;
        case platform::MappedFile::Status::OpenFailed:
        case platform::MappedFile::Status::MapFailed:
            platform::printLine("[SCENE] ERROR: Could not open '" + path + "': built-in layout used");
            // The layout of an earlier good read is dropped too, not kept.
            useBuiltIn();
            return;
    }
    if (text.size() > scenefile::kMaxFileBytes) {
        platform::printLine("[SCENE] ERROR: Layout '" + path + "' is larger than " +
                            std::to_string(scenefile::kMaxFileBytes >> 20) + " MB: built-in layout used");
        useBuiltIn();
        return;
    }
    const ModelIndex models(modelList);
    const scenefile::Parsed parsed =
        scenefile::parse(text, path, [&](const std::string& name) { return models.find(name) != nullptr; });
    for (const std::string& message : parsed.messages) platform::printLine(message);
    platform::printLine(scenefile::loadedLine(path, parsed.scene));

    auto layout = std::make_unique<FileLayout>();
    layout->path = path;
    layout->scene = parsed.scene;
    // Resolved before it replaces layout_, and stored before apply, which reaches the solid world
    // and the start warnings through layout_.
    resolve(*layout);
    layout_ = std::move(layout);
    apply(parsed.scene, starting);
}

void LayoutWatch::resolve(FileLayout& layout) const {
    const ModelIndex models(modelList);
    // Cleared first because modelsChanged resolves the same layout again. The scene's own
    // placements stay untouched, so a name missing now can still be found later.
    layout.placements.clear();
    layout.placements.reserve(layout.scene.placements.size());
    layout.missing.clear();
    const auto noteMissing = [&](const std::string& name) {
        // Compared with the extension added and case ignored: `Tree` and then `tree.3ds` make one
        // entry, shown as `Tree.3ds`.
        const std::string shown = scenefile::modelFileName(name);
        for (const std::string& known : layout.missing) {
            if (platform::equalsIgnoringCase(known, shown)) return;
        }
        layout.missing.push_back(shown);
    };
    for (const scenefile::Placement& p : layout.scene.placements) {
        if (Model3DS* model = models.find(p.model))
            layout.placements.push_back({model, p.x, p.y, p.z, p.turn});
        else
            noteMissing(p.model);
    }
    layout.car = models.find(layout.scene.car.model);
    if (layout.car == nullptr) noteMissing(layout.scene.car.model);
}

void LayoutWatch::modelsChanged(const std::vector<std::string>& files) {
    if (!layout_) return;  // the built-in layout finds its models by name in every frame
    // A reloaded model keeps its address with new contents, and a new one
    // may be given a removed one's address: neither may keep its old solid form.
    for (const ModelListEntry* entry = modelList.head.get(); entry != nullptr; entry = entry->next.get()) {
        // Must come before rebuildSolidWorld, which would otherwise take the old form from the
        // cache.
        if (std::find(files.begin(), files.end(), entry->name) != files.end()) forgetSolidModel(entry->model.get());
    }
    // Taken out before resolve clears the list, so the two can be compared: a name in the old list
    // but not in the new one has just been found. A model that has just gone prints nothing here.
    const std::vector<std::string> missingBefore = std::move(layout_->missing);
    resolve(*layout_);
    rebuildSolidWorld();
    for (const std::string& name : missingBefore) {
        const bool stillMissing = std::any_of(layout_->missing.begin(), layout_->missing.end(),
                                              [&](const std::string& m) { return platform::equalsIgnoringCase(m, name); });
        if (!stillMissing) platform::printLine("[SCENE] Layout '" + layout_->path + "': model '" + name + "' now in data");
    }
}

void LayoutWatch::apply(const scenefile::Scene& scene, bool starting) {
    // Starts empty, so the keep-outs of an earlier layout do not pile up.
    WalkArea area;
    area.walkRadius = scene.walkRadius;
    for (const scenefile::KeepOut& k : scene.keepOuts) addObstacle(area, k.x1, k.z1, k.x2, k.z2);
    targets_.walkArea = std::move(area);
    targets_.vehicle.stopRadius = scene.car.stop;
    if (starting) {
        targets_.vehicle.x = scene.car.x;
        targets_.vehicle.z = scene.car.z;
        targets_.vehicle.heading = scenefile::headingForTurn(scene.car.turn);
        if (scene.eye.given) {
            targets_.camera.eyeX = scene.eye.x;
            targets_.camera.eyeZ = scene.eye.z;
            targets_.camera.yaw = scenefile::yawForTurn(scene.eye.turn);
        }
    }
    // Otherwise the eye and the car go on from where they are.
    setSolid(scene, starting);
}

void LayoutWatch::setSolid(const scenefile::Scene& scene, bool starting) {
    // Read before the body is replaced below; afterwards it would always be true.
    const bool wasSolid = solidBody_.has_value();
    if (!scene.solid) {
        solidBody_.reset();
        solidWorld_.reset();
        solidModels_.clear();
        // Height and fall speed gained on solid models must not carry over to a layout without
        // them.
        targets_.camera.feetHeight = 0.0;
        targets_.camera.fallSpeed = 0.0;
        return;
    }
    solidBody_ = SolidBody{scene.solid->eye, scene.solid->step, scene.solid->radius};
    rebuildSolidWorld();
    // A walk that goes on with solid keeps its height (and falls, or walks
    // away, if the edit took its floor or put a wall round it); a start, or
    // solid newly on, stands on the highest surface.
    if (starting || !wasSolid) standOnGround(targets_.camera, *solidWorld_);
    // Follows standOnGround, because the wall check uses the feet height set there.
    if (starting) warnAboutStart(scene);
}

void LayoutWatch::rebuildSolidWorld() {
    // Model changes also lead here while solid is off; then there is nothing to build.
    if (!solidBody_ || !layout_) return;
    std::vector<SolidPlacement> placements;
    placements.reserve(layout_->placements.size());
    for (const PlacedModel& p : layout_->placements)
        placements.push_back({solidModels_.get(*p.model), p.x, p.y, p.z, p.turn});
    solidWorld_ = std::make_unique<SolidWorld>(placements);
    std::vector<const Model3DS*> inUse;
    inUse.reserve(layout_->placements.size());
    for (const PlacedModel& p : layout_->placements) inUse.push_back(p.model);
    // Models no longer placed leave the cache only now, so moving one model in the file reuses the
    // forms of all that stay.
    solidModels_.keepOnly(inUse);
}

void LayoutWatch::warnAboutStart(const scenefile::Scene& scene) {
    const CameraState& eye = targets_.camera;
    const std::string where = "[SCENE] WARNING: '" + layout_->path + "'" +
                              (scene.eye.given ? " line " + std::to_string(scene.eye.line) : std::string()) +
                              ": eye starts ";
    // With no upper limit on height, this fails only where no surface lies under the point at all.
    // The wall check is skipped then.
    if (!solidWorld_->groundBelow(eye.eyeX, eye.eyeZ, std::numeric_limits<double>::infinity()))
        platform::printLine(where + "where there is no surface under it");
    else if (solidWorld_->clearance(eye.eyeX, eye.eyeZ, eye.feetHeight, *solidBody_, solidBody_->radius) <
             solidBody_->radius)
        platform::printLine(where + "inside a wall");
    // Holds the circle alone. The walk area in use refuses both the outside and the keep-outs, so
    // asking the circle first tells which of them applies.
    WalkArea area;
    area.walkRadius = scene.walkRadius;
    if (!isWalkable(area, eye.eyeX, eye.eyeZ)) platform::printLine(where + "outside the walk circle");
    else if (!isWalkable(targets_.walkArea, eye.eyeX, eye.eyeZ)) platform::printLine(where + "inside a keep-out");
}

double LayoutWatch::nearPlane() const { return solidBody_ ? solidNearPlane(solidBody_->radius) : 1.0; }

void LayoutWatch::useBuiltIn() {
    layout_.reset();
    // A default scene has no `solid` line, so this only switches solid off and returns before
    // anything needs layout_, which is already null. The eye keeps its place, and so does the car.
    setSolid(scenefile::Scene{}, false);
    WalkArea area;
    area.walkRadius = layout::kWalkRadius;
    for (const layout::KeptFree& square : layout::kKeptFree) addObstacle(area, square.x1, square.z1, square.x2, square.z2);
    targets_.walkArea = std::move(area);
    targets_.vehicle.stopRadius = kStopRadius;
}
