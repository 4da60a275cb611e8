// The layout the viewer draws and walks: the built-in one, or the one of
// data/scene.txt when there is such a file. The file is read at start-up and
// looked at again about once a second; a change is taken up while the viewer
// runs, and a removed file brings the built-in layout back.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/layout/placed_models.h"
#include "app/layout/scene_file_watch.h"
#include "app/layout/solid_layout.h"
#include "app/walk/camera.h"
#include "app/walk/vehicle.h"

// What a layout acts on besides the frame: the eye, its walk area and the car.
struct LayoutTargets {
    CameraState& camera;
    WalkArea& walkArea;
    VehicleState& vehicle;
};

class ActiveLayout {
public:
    using Clock = SceneFileWatch::Clock;

    explicit ActiveLayout(LayoutTargets targets) : targets_(targets) {}

    // Start-up, after the model library is loaded and the camera set: with a
    // scene file, prints its lines and takes its walk area, eye and car
    // starts. Without one, does nothing at all.
    void start(Clock::time_point now);

    // Called every idle cycle; the file is looked at once a second at most.
    // A changed file replaces the placements, the walk area and the car's
    // model and stop circle; the eye and the car stay where they are.
    void look(Clock::time_point now);

    // THE one call to make after the model library changed while the viewer
    // runs: a model loaded, reloaded or removed (`files` names them as the
    // library does). Every placement and the car's model are found again by
    // name, so none points to a model that is gone, and a model that has
    // come is drawn where the file places it, with a line saying so. A
    // reloaded model keeps its Model3DS object, but its contents are new:
    // its solid form is built again.
    void modelsChanged(const std::vector<std::string>& files);

    // The file's layout, or null while the built-in one is in use.
    const FileLayout* fileLayout() const { return layout_.get(); }

    // With a `solid` line: the placed models as solid matter and the body
    // that walks them; both null otherwise (nothing is built then).
    const SolidWorld* solidWorld() const { return solid_.world(); }
    const SolidBody* solidBody() const { return solid_.body(); }

private:
    void takeUp(const std::string& path, bool starting);
    void useBuiltIn();
    void applyWalkAndCar(const scenefile::Scene& scene, bool starting);
    void applySolid(const scenefile::Scene& scene, bool starting);

    LayoutTargets targets_;
    SceneFileWatch file_;
    std::unique_ptr<FileLayout> layout_;  // null: the built-in layout
    SolidLayout solid_;                   // off unless layout_ says `solid`
};

// The viewer's own: over the program's camera, walk area and car.
extern ActiveLayout activeLayout;
