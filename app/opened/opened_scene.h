// Models opened by path: loaded from where they are, drawn at their own
// origins, framed, solid on an endless floor in walk units (framing.h), and
// watched: a new version of a file or of one of its maps is loaded in its
// place, a removed file disappears, a file that appears is taken up. GL,
// no GLUT.
#pragma once

#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/opened/framing.h"
#include "app/walk/body.h"
#include "app/walk/camera.h"
#include "app/walk/solid_world.h"
#include "model/model_types.h"
#include "platform/file_stamp.h"

class OpenedScene {
public:
    using Clock = std::chrono::steady_clock;
    // How often the opened files and their maps are looked at.
    static constexpr Clock::duration kLookEvery = std::chrono::milliseconds(250);
    // A changed file is taken once its stamp has held this many looks, or
    // at once when a model file has the length its first chunk states.
    static constexpr int kStillLooks = 2;

    OpenedScene(CameraState& camera, WalkArea& walkArea) : camera_(camera), walkArea_(walkArea) {}

    // Loads each file, its maps with the modern loaders (the loader's line
    // naming the path as given, then
    // "[3DS] Model '<file name>' stored"), frames them and makes them solid.
    // With none loaded the scene is empty until a file appears.
    void open(const std::vector<std::string>& files, Clock::time_point now);
    bool active() const { return active_; }

    // Called every idle cycle: looks at the files every kLookEvery.
    void look(Clock::time_point now);

    const opened::Scale& scale() const { return scale_; }
    const SolidBody& body() const { return body_; }
    // The solid world as last built (null before the first walk); the
    // world of the models as they are now, built when it is out of date:
    // for a walk. The build waits for the first step so that the first
    // picture comes as soon as the models are loaded.
    const SolidWorld* world() const { return world_.get(); }
    const SolidWorld* worldForWalk();
    double nearPlane() const;  // in model units
    double farPlane() const;   // in model units
    // The light's place in model units: (30, 50, 40) in walk units, above
    // and behind the eye's start, so the faces first seen are lit.
    std::array<float, 4> lightPosition() const;

    // Every loaded model at its own origin, textures on.
    void draw() const;

    struct Opened {
        std::string path;                 // as given
        std::string name;                 // its bare file name
        std::unique_ptr<Model3DS> model;  // null while nothing is loaded
        std::optional<platform::FileStamp> taken;    // the version loaded (or refused)
        std::optional<platform::FileStamp> pending;  // a newer one, not yet taken
        int pendingLooks = 0;
        struct Map {
            std::string named;  // as the model names it, beside the model
            std::string file;   // the file taken for it: the named one or its namesake
            std::optional<platform::FileStamp> stamp;  // of `file`, as loaded
        };
        std::vector<Map> maps;
    };
    const std::vector<Opened>& files() const { return files_; }

private:
    bool load(Opened& file);  // true when a version was loaded in
    void remember(Opened& file);
    // Bounds, walk circle, floor and solid world from the models loaded now;
    // `frame` puts the eye at its start.
    void rebuild(bool frame);

    CameraState& camera_;
    WalkArea& walkArea_;
    bool active_ = false;
    bool scaled_ = false;  // the scale is taken from the first models loaded and kept
    opened::Scale scale_;
    opened::StartView view_;
    SolidBody body_;
    std::vector<Opened> files_;
    std::unique_ptr<SolidWorld> world_;
    bool worldStale_ = true;
    Clock::time_point nextLook_{};
};

extern OpenedScene openedScene;  // over the program's camera and walk area
