#include "app/layout/active_layout.h"

#include <algorithm>

#include "app/layout/builtin_layout.h"
#include "app/layout/start_warnings.h"
#include "app/library/model_library.h"
#include "app/walk/walker.h"
#include "platform/console.h"

void ActiveLayout::start(Clock::time_point now) {
    if (const auto path = file_.start(now)) takeUp(*path, true);
}

void ActiveLayout::look(Clock::time_point now) {
    const auto change = file_.look(now);
    if (!change) return;
    if (change->kind == SceneFileWatch::Change::Kind::Removed) {
        platform::printLine("[SCENE] Layout '" + change->path + "' removed: built-in layout restored");
        useBuiltIn();
        return;
    }
    takeUp(change->path, false);
}

void ActiveLayout::takeUp(const std::string& path, bool starting) {
    const ModelIndex models(modelList);
    const auto parsed = readSceneFile(path, [&](const std::string& name) { return models.find(name) != nullptr; });
    if (!parsed) {
        useBuiltIn();
        return;
    }
    auto layout = std::make_unique<FileLayout>();
    layout->path = path;
    layout->scene = parsed->scene;
    resolvePlacements(*layout, models);
    layout_ = std::move(layout);
    applyWalkAndCar(layout_->scene, starting);
    applySolid(layout_->scene, starting);
}

void ActiveLayout::modelsChanged(const std::vector<std::string>& files) {
    if (!layout_) return;  // the built-in layout finds its models by name in every frame
    // A reloaded model keeps its address with new contents, and a new one
    // may be given a removed one's address: neither may keep its old solid form.
    for (const ModelListEntry* entry = modelList.head.get(); entry != nullptr; entry = entry->next.get()) {
        if (std::find(files.begin(), files.end(), entry->name) != files.end()) solid_.forget(entry->model.get());
    }
    const std::vector<std::string> missingBefore = std::move(layout_->missing);
    resolvePlacements(*layout_, ModelIndex(modelList));
    solid_.rebuild(*layout_);
    for (const std::string& name : namesFound(missingBefore, *layout_))
        platform::printLine("[SCENE] Layout '" + layout_->path + "': model '" + name + "' now in data");
}

void ActiveLayout::applyWalkAndCar(const scenefile::Scene& scene, bool starting) {
    WalkArea area;
    area.walkRadius = scene.walkRadius;
    for (const scenefile::KeepOut& k : scene.keepOuts) addObstacle(area, k.x1, k.z1, k.x2, k.z2);
    targets_.walkArea = std::move(area);
    targets_.vehicle.stopRadius = scene.car.stop;
    if (!starting) return;  // the eye and the car go on from where they are
    targets_.vehicle.x = scene.car.x;
    targets_.vehicle.z = scene.car.z;
    targets_.vehicle.heading = scenefile::headingForTurn(scene.car.turn);
    if (scene.eye.given) {
        targets_.camera.eyeX = scene.eye.x;
        targets_.camera.eyeZ = scene.eye.z;
        targets_.camera.yaw = scenefile::yawForTurn(scene.eye.turn);
    }
}

void ActiveLayout::applySolid(const scenefile::Scene& scene, bool starting) {
    const bool wasSolid = solid_.body() != nullptr;
    if (!scene.solid || !layout_) {
        solid_.turnOff();
        targets_.camera.feetHeight = 0.0;
        targets_.camera.fallSpeed = 0.0;
        return;
    }
    solid_.build(*layout_, SolidBody{scene.solid->eye, scene.solid->step, scene.solid->radius});
    // A walk that goes on with solid keeps its height (and falls, or walks
    // away, if the edit took its floor or put a wall round it); a start, or
    // solid newly on, stands on the highest surface.
    if (starting || !wasSolid) standOnGround(targets_.camera, *solid_.world());
    if (!starting) return;
    for (const std::string& line :
         startWarnings(layout_->path, scene, targets_.camera, targets_.walkArea, *solid_.world(), *solid_.body()))
        platform::printLine(line);
}

void ActiveLayout::useBuiltIn() {
    layout_.reset();
    applySolid(scenefile::Scene{}, false);
    WalkArea area;
    area.walkRadius = layout::kWalkRadius;
    for (const layout::KeptFree& square : layout::kKeptFree) addObstacle(area, square.x1, square.z1, square.x2, square.z2);
    targets_.walkArea = std::move(area);
    targets_.vehicle.stopRadius = kStopRadius;
}

ActiveLayout activeLayout({camera, walkArea, vehicle});
