#include "app/opened/opened_scene.h"

#include <GL/gl.h>

#include <algorithm>
#include <new>

#include "app/library/reload_rules.h"
#include "app/opened/opened_world.h"
#include "app/walk/walker.h"
#include "platform/console.h"
#include "texture/modern_map.h"

namespace {

std::string bareName(const std::string& path) {
    const std::size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

}  // namespace

OpenedScene openedScene(camera, walkArea);

void OpenedScene::open(const std::vector<std::string>& files, Clock::time_point now) {
    active_ = true;
    for (const std::string& path : files) {
        Opened file;
        file.path = path;
        file.name = bareName(path);
        files_.push_back(std::move(file));
    }
    for (Opened& file : files_) {
        file.taken = platform::fileStamp(file.path);
        load(file);
    }
    rebuild(true);
    nextLook_ = now + kLookEvery;
}

bool OpenedScene::load(Opened& file) {
    // A model opened by path comes as exported, its maps in any kind the
    // modern loaders read (PNG and JPEG too).
    ModelLoadOptions options;
    options.modernMaps = true;
    std::unique_ptr<Model3DS> model(new (std::nothrow) Model3DS(file.path.c_str(), 1.0f, options));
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
    remember(file);
    platform::printLine("[3DS] Model '" + file.name + "' stored");
    return true;
}

void OpenedScene::remember(Opened& file) {
    file.maps.clear();
    if (!file.model) return;
    for (const std::string& named : file.model->mapPaths) {
        std::string taken = texture::mapFileTaken(named);
        const auto stamp = platform::fileStamp(taken);
        file.maps.push_back({named, std::move(taken), stamp});
    }
}

void OpenedScene::rebuild(bool frame) {
    opened::Bounds bounds{1, 0, 1, 0, 1, 0};
    for (const Opened& file : files_) {
        if (file.model) bounds = bounds.joined(opened::boundsOf(*file.model));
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
        if (file.model) placements.push_back({opened::solidInWalkUnits(*file.model, scale_), 0.0, 0.0, 0.0, 0.0});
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
    glEnable(GL_TEXTURE_2D);
    for (const Opened& file : files_) {
        if (file.model) file.model->draw(0, false);
    }
}

void OpenedScene::look(Clock::time_point now) {
    if (!active_ || now < nextLook_) return;
    nextLook_ = now + kLookEvery;
    bool changed = false;
    for (Opened& file : files_) {
        const auto stamp = platform::fileStamp(file.path);
        bool mapChanged = false;
        for (const Opened::Map& map : file.maps) {
            // A map saved again, or another file taken for it: the named one
            // come, or a namesake in its place.
            const std::string taken = texture::mapFileTaken(map.named);
            if (taken != map.file || platform::fileStamp(taken) != map.stamp) mapChanged = true;
        }
        if (stamp == file.taken && !mapChanged) {
            file.pending.reset();
            file.pendingLooks = 0;
            continue;
        }
        if (!stamp) {  // gone: what is on screen goes too
            if (file.model) {
                platform::printLine("[3DS] Model '" + file.path + "' removed");
                file.model->releaseGlNames();
                file.model.reset();
                file.maps.clear();
                changed = true;
            }
            file.taken.reset();
            continue;
        }
        // A new version is taken once it looks whole: as long as its first
        // chunk says, or unchanged over kStillLooks looks.
        if (stamp != file.pending) {
            file.pending = stamp;
            file.pendingLooks = 0;
        }
        ++file.pendingLooks;
        const auto stated = statedModelLength(file.path);
        const bool whole = stamp != file.taken && stated && *stated == stamp->size;
        if (!whole && file.pendingLooks < kStillLooks) continue;
        // A file that was not there before is simply loaded: its lines say so.
        if (stamp == file.taken)
            platform::printLine("[3DS] Map of '" + file.path + "' changed");
        else if (file.taken)
            platform::printLine("[3DS] Model '" + file.path + "' changed");
        file.taken = stamp;
        file.pending.reset();
        file.pendingLooks = 0;
        if (load(file)) changed = true;
        else remember(file);  // a broken version: the old one stays, its maps noted as they are now
    }
    if (changed) rebuild(false);
}
