// The layout the viewer draws: the built-in one, or the one of data/scene.txt
// (any letter case) when there is such a file. The file is read at start-up
// and looked at again about once a second; a change is taken up while the
// viewer runs, and a removed file brings the built-in layout back.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/camera.h"
#include "app/scene_file.h"
#include "app/solid_world.h"
#include "app/vehicle.h"
#include "model/model_types.h"
#include "platform/file_stamp.h"

// A placement whose model was found when the file was read: the frame draws
// it without looking anything up by name.
struct PlacedModel {
    Model3DS* model = nullptr;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float turn = 0.0f;  // degrees about y
};

struct FileLayout {
    std::string path;                      // as the console lines show it
    scenefile::Scene scene;                // as read, the placements by name
    std::vector<PlacedModel> placements;   // those whose model the library holds, in file order
    Model3DS* car = nullptr;               // null when the library does not hold it
    std::vector<std::string> missing;      // models named but not held, as the warnings name them
};

// What a layout acts on besides the frame: the eye, its walk area and the car.
struct LayoutTargets {
    CameraState& camera;
    WalkArea& walkArea;
    VehicleState& vehicle;
};

class LayoutWatch {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr Clock::duration kLookEvery = std::chrono::seconds(1);

    explicit LayoutWatch(LayoutTargets targets) : targets_(targets) {}

    // Start-up, after the model library is loaded and the camera set: with a
    // scene file, prints its lines and takes its walk area, eye and car
    // starts. Without one, does nothing at all.
    void start(Clock::time_point now);

    // Called every idle cycle; looks at the file only when kLookEvery has
    // passed since the last look. A changed file replaces the placements,
    // the walk area and the car's model and stop circle; the eye and the car
    // stay where they are.
    void look(Clock::time_point now);

    // THE one call to make after the model library changed while the viewer
    // runs: a model loaded, reloaded or removed (`files` names them as the
    // library does). Every placement and the car's model are found again by
    // name, so none points to a model that is gone, and a model that has
    // come is drawn where the file places it, with a line saying so. A
    // reloaded model keeps its Model3DS object, but its contents are new:
    // whatever is built from a placed model's contents is built again here.
    void modelsChanged(const std::vector<std::string>& files);

    // The file's layout, or null while the built-in one is in use.
    const FileLayout* fileLayout() const { return layout_.get(); }

    // With a `solid` line: the placed models as solid matter and the body
    // that walks them; both null otherwise (nothing is built then).
    const SolidWorld* solidWorld() const { return solidWorld_.get(); }
    const SolidBody* solidBody() const { return solidBody_ ? &*solidBody_ : nullptr; }
    // The projection's near plane for the layout in use: 1 without solid.
    double nearPlane() const;

    // A model whose contents changed in place (reloaded into the same
    // address) is built again the next time a solid world needs it.
    void forgetSolidModel(const Model3DS* model) { solidModels_.forget(model); }
    // The solid world made again from the placements as now resolved, the
    // models met before taken from the cache. Does nothing without solid.
    void rebuildSolidWorld();

private:
    std::optional<std::string> findFile() const;
    void takeUp(const std::string& path, bool starting);
    void apply(const scenefile::Scene& scene, bool starting);
    void useBuiltIn();
    void resolve(FileLayout& layout) const;
    void setSolid(const scenefile::Scene& scene, bool starting);
    void warnAboutStart(const scenefile::Scene& scene);

    LayoutTargets targets_;
    std::unique_ptr<FileLayout> layout_;
    Clock::time_point lastLook_{};
    std::optional<std::string> seenPath_;  // the scene file of the last look
    std::optional<platform::FileStamp> seenStamp_;
    SolidModelCache solidModels_;
    std::unique_ptr<SolidWorld> solidWorld_;
    std::optional<SolidBody> solidBody_;
};

// The viewer's own: over the program's camera, walk area and car.
extern LayoutWatch layoutWatch;
