// Models opened by path: loaded from where they are, drawn at their own
// origins, framed, solid on an endless floor in walk units (framing.h), and
// watched: a new version of a file or of one of its maps is loaded in its
// place, a removed file disappears, a file that appears is taken up, by the
// rules the watch on data/ follows (ReloadRules) at their own pace. GL, no
// GLUT.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/library/reload_rules.h"
#include "app/opened/framing.h"
#include "app/opened/up_axis.h"
#include "app/walk/body.h"
#include "app/walk/camera.h"
#include "app/walk/solid_world.h"
#include "model/model_types.h"
#include "platform/file_stamp.h"
#include "platform/path_lookup.h"

class OpenedScene {
public:
    using Clock = std::chrono::steady_clock;
    // How often the opened files and their maps are looked at.
    static constexpr Clock::duration kLookEvery = ReloadRules::kOpenedFiles.lookEvery;
    // A look stops for the idle step once this has passed, checked after
    // each path and every kEntriesPerCheck entries of a folder read: a
    // hundred missing maps in a folder of thousands never cost one frame much.
    static constexpr Clock::duration kStepBudget = std::chrono::microseconds(500);
    static constexpr std::size_t kEntriesPerCheck = 64;

    OpenedScene(CameraState& camera, WalkArea& walkArea);

    // Loads each file, its maps with the modern loaders (the loader's line
    // naming the path as given, then
    // "[3DS] Model '<file name>' stored"), frames them and makes them solid.
    // With none loaded the scene is empty until a file appears.
    void open(const std::vector<std::string>& files, Clock::time_point now);
    bool active() const { return active_; }

    // Which of the files' axes points up: +Z until told otherwise. Set
    // before open() it frames the models so; turnUp() turns them so that the
    // other axis is up and frames them afresh, the eye placed as open() would.
    void useUpAxis(opened::UpAxis up) { up_ = up; }
    opened::UpAxis upAxis() const { return up_; }
    void turnUp();

    // Called every idle cycle: carries out the next decision of the last
    // look (at most one model loaded), else goes on with the look under way
    // for at most kStepBudget, else begins one when kLookEvery has passed
    // since the last began. Each path is stamped once a look, each folder
    // read at most once (for a name in another letter case, or a missing
    // map's namesakes).
    void look(Clock::time_point now);
    // Whether a look is under way, or its decisions still wait for steps.
    bool lookUnderWay() const { return look_ != nullptr || !pending_.empty(); }

    // Called right after the loader has read a model file, before the model
    // is used: what may happen to its files while it loads, for tests.
    void onModelRead(std::function<void(const std::string& path)> hook) { modelRead_ = std::move(hook); }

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

    // Every loaded model at its own origin, turned so that its up axis is
    // up, textures on.
    void draw() const;

    struct Opened {
        std::string path;                 // as given
        std::string name;                 // its bare file name
        std::unique_ptr<Model3DS> model;  // null while nothing is loaded
        std::vector<std::string> maps;    // as the model names them, beside it, each once
    };
    const std::vector<Opened>& files() const { return files_; }

private:
    // What a look found at a path: the file taken for it (a map's namesake)
    // and that file's stamp, none when nothing is there.
    struct Found {
        std::string taken;
        std::optional<platform::FileStamp> stamp;
    };
    // A look under way: the paths to stamp, models' then maps', each once.
    struct Look {
        platform::PathLookup paths;
        std::vector<std::string> models;
        std::vector<std::string> maps;
        std::size_t next = 0;  // the first not answered, counted over both
        std::unordered_map<std::string, Found> found;
    };
    // Answers the next path of `look`, or names the folder to read first.
    std::optional<std::string> answerNext(Look& look);
    void finishLook(Clock::time_point now);
    // Carries out pending decisions until one has loaded a model.
    void actOnPending();

    // Loads the file. Its maps' versions are noted as the load read them,
    // so that a map saved while the model loads is taken up at the next
    // looks. True when a version was loaded in.
    bool load(Opened& file);
    // The versions `model`'s load read of the maps it names, keyed as a look
    // keys them.
    static std::unordered_map<std::string, Found> versionsRead(const Model3DS& model,
                                                               const std::vector<std::string>& maps);
    // What is at the map `named` now, its folders read whole through `paths`.
    static Found foundNow(const std::string& named, platform::PathLookup& paths);
    // The versions of the maps the file's model names, as rules entries.
    std::vector<platform::StampedEntry> mapEntries(const Opened& file,
                                                   const std::unordered_map<std::string, Found>& found) const;
    // Bounds, walk circle, floor and solid world from the models loaded now;
    // `frame` puts the eye at its start.
    void rebuild(bool frame);

    CameraState& camera_;
    WalkArea& walkArea_;
    bool active_ = false;
    bool scaled_ = false;  // the scale is taken from the first models loaded and kept
    opened::UpAxis up_ = opened::UpAxis::Z;
    opened::Scale scale_;
    opened::StartView view_;
    SolidBody body_;
    std::vector<Opened> files_;
    std::unique_ptr<SolidWorld> world_;
    bool worldStale_ = true;
    Clock::time_point nextLook_{};
    ReloadRules rules_;
    std::unique_ptr<Look> look_;
    std::unordered_map<std::string, Found> lastFound_;  // by path, as the last finished look found them
    std::deque<ReloadRules::Action> pending_;
    std::vector<std::string> ownChange_;  // models whose own file the last look saw changed
    std::function<void(const std::string&)> modelRead_;
};

extern OpenedScene openedScene;  // over the program's camera and walk area
