#include "app/opened/opened_scene.h"

#include <GL/gl.h>

#include <algorithm>
#include <new>
#include <optional>
#include <unordered_set>

#include "app/library/reload_rules.h"
#include "app/opened/opened_world.h"
#include "app/walk/walker.h"
#include "platform/console.h"
#include "platform/text.h"
#include "render/batch_draw.h"
#include "texture/modern_map.h"

namespace {

std::string bareName(const std::string& path) {
    const std::size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// A map's key in the rules: the model naming it, the name, the file taken
// for it (a namesake coming or going is a change). '\0' is in no path.
constexpr char kKeyCut = '\0';

std::string mapKey(const std::string& model, const std::string& named, const std::string& taken) {
    std::string key = model;
    return key.append(1, kKeyCut).append(named).append(1, kKeyCut).append(taken);
}

bool isModelKey(const std::string& key) { return key.find(kKeyCut) == std::string::npos; }

// A missing map: a stamp no file has, so that the map coming, or going, is a change.
constexpr platform::FileStamp kNoFile{-1, 0};

// Each of `names` once, in the order first given; a model may name
// thousands of maps.
std::vector<std::string> distinct(const std::vector<std::string>& names) {
    std::vector<std::string> out;
    std::unordered_set<std::string> seen;
    for (const std::string& name : names) {
        if (seen.insert(name).second) out.push_back(name);
    }
    return out;
}

}  // namespace

OpenedScene openedScene(camera, walkArea);

OpenedScene::OpenedScene(CameraState& camera, WalkArea& walkArea)
    : camera_(camera), walkArea_(walkArea), rules_(ReloadRules::kOpenedFiles, isModelKey) {}

void OpenedScene::open(const std::vector<std::string>& files, Clock::time_point now) {
    active_ = true;
    for (const std::string& path : files) {
        Opened file;
        file.path = path;
        file.name = bareName(path);
        files_.push_back(std::move(file));
    }
    // The versions about to be read: one saved during a load is seen at the
    // next look.
    std::vector<platform::StampedEntry> stamps;
    for (const Opened& file : files_) {
        if (const auto stamp = platform::fileStamp(file.path)) stamps.push_back({file.path, *stamp, false});
    }
    rules_.start(stamps);
    for (Opened& file : files_) load(file);
    rebuild(true);
    nextLook_ = now + kLookEvery;
}

bool OpenedScene::load(Opened& file) {
    // A model opened by path comes as exported, its maps in any kind the
    // modern loaders read (PNG and JPEG too), its meshes as the modeller
    // shows them.
    ModelLoadOptions options;
    options.modernMaps = true;
    options.modernMeshes = true;
    std::unique_ptr<Model3DS> model(new (std::nothrow) Model3DS(file.path.c_str(), 1.0f, options));
    if (modelRead_) modelRead_(file.path);
    if (!model) return false;
    if (!model->loaded) {
        model->releaseGlNames();
        return false;
    }
    // A model replacing one on screen records its lists before the old
    // ones go; one loaded at start-up records them in its first frame.
    if (file.model) {
        model->recordLists();
        file.model->releaseGlNames();
        file.model->swapContents(*model);
    } else {
        file.model = std::move(model);
        if (scaled_) file.model->recordLists();
    }
    file.maps = distinct(file.model->mapPaths);
    rules_.taken(mapEntries(file, versionsRead(*file.model, file.maps)));
    platform::printLine("[3DS] Model '" + file.name + "' stored");
    return true;
}

std::unordered_map<std::string, OpenedScene::Found> OpenedScene::versionsRead(const Model3DS& model,
                                                                          const std::vector<std::string>& maps) {
    std::unordered_map<std::string, Found> found;
    platform::PathLookup paths;
    for (const std::string& named : maps) {
        // The file taken in the letter case a look names it; its stamp as
        // the load read it, so that a map saved during the load is a change.
        Found map = foundNow(named, paths);
        const auto read = model.mapVersions.find(platform::lowerCasedAscii(named));
        if (read != model.mapVersions.end() &&
            platform::lowerCasedAscii(map.taken) == platform::lowerCasedAscii(read->second.file))
            map.stamp = read->second.stamp;
        found[named] = std::move(map);
    }
    return found;
}

OpenedScene::Found OpenedScene::foundNow(const std::string& named, platform::PathLookup& paths) {
    const auto exists = [&](const std::string& path) {
        for (;;) {
            const platform::PathLookup::Answer answer = paths.find(path);
            if (answer.kind != platform::PathLookup::Answer::Kind::FolderUnread)
                return answer.kind == platform::PathLookup::Answer::Kind::Found;
            while (paths.read(answer.path, kEntriesPerCheck)) {
            }
        }
    };
    Found map{texture::mapFileTaken(named, exists), std::nullopt};
    if (exists(map.taken)) map.stamp = platform::fileStamp(paths.find(map.taken).path);
    return map;
}

std::vector<platform::StampedEntry> OpenedScene::mapEntries(const Opened& file,
                                                           const std::unordered_map<std::string, Found>& found) const {
    std::vector<platform::StampedEntry> entries;
    if (!file.model) return entries;
    for (const std::string& named : file.maps) {
        const auto it = found.find(named);
        if (it == found.end()) continue;
        entries.push_back({mapKey(file.path, named, it->second.taken), it->second.stamp.value_or(kNoFile), false});
    }
    return entries;
}

void OpenedScene::rebuild(bool frame) {
    opened::Bounds bounds{1, 0, 1, 0, 1, 0};
    for (const Opened& file : files_) {
        if (file.model) bounds = bounds.joined(opened::turned(up_, opened::boundsOf(*file.model)));
    }
    const bool firstModels = !scaled_ && bounds.valid();
    if (firstModels) {
        scale_ = opened::scaleFor(bounds);
        scaled_ = true;
    }
    const opened::Bounds walkBounds = scaled_ ? scale_.toWalkUnits(bounds) : bounds;
    const opened::StartView view = opened::startViewFor(walkBounds, body_);
    const bool start = frame || firstModels;
    // Framed afresh at the start; later the eye stays where it is and the
    // walk follows the models as they are now, however much they grew.
    view_ = start ? view : opened::keptWalk(view_, view);
    worldStale_ = true;
    WalkArea area;
    area.walkRadius = view_.walkRadius;
    walkArea_ = std::move(area);
    if (start) {
        camera_.eyeX = view.eyeX;
        camera_.eyeZ = view.eyeZ;
        camera_.yaw = view.yaw;
        camera_.targetHeight = view.targetHeight;
        camera_.leftDrag = true;
        // Outside the models' x-z box: on the floor, or above it for a flat
        // model (the first step lets the eye down).
        camera_.feetHeight = view.feetHeight;
        camera_.fallSpeed = 0.0;
    }
}

const SolidWorld* OpenedScene::worldForWalk() {
    if (!worldStale_) return world_.get();
    std::vector<SolidPlacement> placements;
    placements.push_back({opened::floorOfHalfSide(view_.floorHalf), 0.0, 0.0, 0.0, 0.0});
    for (const Opened& file : files_) {
        if (file.model) placements.push_back({opened::solidInWalkUnits(*file.model, scale_, up_), 0.0, 0.0, 0.0, 0.0});
    }
    world_ = std::make_unique<SolidWorld>(placements);
    worldStale_ = false;
    return world_.get();
}

double OpenedScene::nearPlane() const { return solidNearPlane(body_.radius) * scale_.unit; }

double OpenedScene::farPlane() const { return view_.farPlane * scale_.unit; }

std::array<float, 4> OpenedScene::lightPosition() const {
    return {static_cast<float>(scale_.worldX(30.0)), static_cast<float>(scale_.worldY(50.0)),
            static_cast<float>(scale_.worldZ(40.0)), 1.0f};
}

void OpenedScene::draw() const {
    glPushMatrix();
    glRotated(opened::turnDegreesAboutX(up_), 1.0, 0.0, 0.0);
    glEnable(GL_TEXTURE_2D);
    // Every model's transparent surfaces after all the opaque ones, so that
    // each shows what lies behind it in any model.
    for (const Opened& file : files_) {
        if (file.model) render::drawBatches(*file.model, render::BatchPass::Opaque);
    }
    for (const Opened& file : files_) {
        if (file.model) render::drawBatches(*file.model, render::BatchPass::Transparent);
    }
    glPopMatrix();
}

void OpenedScene::turnUp() {
    up_ = opened::otherAxis(up_);
    // Scaled and framed as if opened so: the turned box is another box, and
    // the solid world waits for the first step again.
    scaled_ = false;
    scale_ = {};
    world_.reset();
    rebuild(true);
}

void OpenedScene::look(Clock::time_point now) {
    if (!active_) return;
    if (!pending_.empty()) {
        actOnPending();
        return;
    }
    if (!look_) {
        if (now < nextLook_) return;
        nextLook_ = now + kLookEvery;
        look_ = std::make_unique<Look>();
        std::vector<std::string> models, maps;
        for (const Opened& file : files_) {
            models.push_back(file.path);
            maps.insert(maps.end(), file.maps.begin(), file.maps.end());
        }
        look_->models = distinct(models);
        look_->maps = distinct(maps);
    }
    // The budget is measured on the real clock, whatever clock `now` is from.
    const Clock::time_point begin = Clock::now();
    while (look_->next < look_->models.size() + look_->maps.size()) {
        if (Clock::now() - begin >= kStepBudget) return;
        const std::optional<std::string> folder = answerNext(*look_);
        if (!folder) continue;
        while (look_->paths.read(*folder, kEntriesPerCheck)) {
            if (Clock::now() - begin >= kStepBudget) return;
        }
    }
    finishLook(now);
    actOnPending();
}

std::optional<std::string> OpenedScene::answerNext(Look& look) {
    using Kind = platform::PathLookup::Answer::Kind;
    std::optional<std::string> unread;
    // Whether anything is at `path`; a folder still to read leaves the answer open.
    const auto exists = [&](const std::string& path) {
        const platform::PathLookup::Answer answer = look.paths.find(path);
        if (answer.kind == Kind::FolderUnread && !unread) unread = answer.path;
        return answer.kind == Kind::Found;
    };
    const bool isModel = look.next < look.models.size();
    const std::string& path = isModel ? look.models[look.next] : look.maps[look.next - look.models.size()];
    // A map, or another file taken for it: the named one come, or a namesake in its place.
    Found found{isModel ? path : texture::mapFileTaken(path, exists), std::nullopt};
    if (unread) return unread;
    const platform::PathLookup::Answer taken = look.paths.find(found.taken);
    if (taken.kind == Kind::FolderUnread) return taken.path;
    if (taken.kind == Kind::Found) found.stamp = platform::fileStamp(taken.path);
    look.found[path] = std::move(found);
    ++look.next;
    return std::nullopt;
}

void OpenedScene::finishLook(Clock::time_point now) {
    std::vector<platform::StampedEntry> entries;
    std::vector<std::string> paths;
    for (const Opened& file : files_) {
        if (std::find(paths.begin(), paths.end(), file.path) != paths.end()) continue;
        paths.push_back(file.path);
        if (const auto& stamp = look_->found[file.path].stamp) entries.push_back({file.path, *stamp, false});
        const std::vector<platform::StampedEntry> maps = mapEntries(file, look_->found);
        entries.insert(entries.end(), maps.begin(), maps.end());
    }
    const auto actions = rules_.look(entries, now, [](const std::string& path) { return statedModelLength(path); });
    pending_.assign(actions.begin(), actions.end());
    lastFound_ = std::move(look_->found);
    look_.reset();
    ownChange_.clear();
}

void OpenedScene::actOnPending() {
    using Kind = ReloadRules::Action::Kind;
    bool changed = false;
    bool loaded = false;
    while (!loaded && !pending_.empty()) {
        const ReloadRules::Action action = std::move(pending_.front());
        pending_.pop_front();
        const std::string path = action.name.substr(0, action.name.find(kKeyCut));
        const bool ownChange = std::find(ownChange_.begin(), ownChange_.end(), path) != ownChange_.end();
        if (isModelKey(action.name)) ownChange_.push_back(path);
        // A model read again for its own file in this look has its maps' new
        // versions too; one still being written takes them when it is read.
        if (action.kind == Kind::Wait || (action.kind == Kind::MapChanged && ownChange)) continue;
        for (Opened& file : files_) {
            if (file.path != path) continue;
            if (action.kind == Kind::Drop) {  // gone: what is on screen goes too
                if (!file.model) continue;
                platform::printLine("[3DS] Model '" + file.path + "' removed");
                file.model->releaseGlNames();
                file.model.reset();
                file.maps.clear();
                changed = true;
                continue;
            }
            // A file that was not there before is simply loaded: its lines say so.
            if (action.kind == Kind::MapChanged)
                platform::printLine("[3DS] Map of '" + file.path + "' changed");
            else if (action.kind == Kind::Reload)
                platform::printLine("[3DS] Model '" + file.path + "' changed");
            // A broken version leaves the old one, and the versions of its maps the look saw.
            if (load(file)) changed = true;
            else rules_.taken(mapEntries(file, lastFound_));
            loaded = true;
        }
    }
    if (changed) rebuild(false);
}
