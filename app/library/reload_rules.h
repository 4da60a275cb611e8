// What a watch does about model and map files changing while the viewer
// runs, decided from what it sees of them: names, modification times and
// sizes. No GL and no model library: the caller loads, reloads and drops.
// The watch on data/ and the one on files opened by path follow these rules,
// each at its own pace.
//
// A file is taken up only once it looks whole. A model file states its own
// length in its first chunk, so one shorter than that is still being written;
// it is taken once it reaches that length, or once it has held still for the
// pace's cutFileWait (it then loads as it would at start-up). A map, or a
// model file whose first chunk says nothing usable, is taken once it has held
// still for the pace's stillLooks looks.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/file_stamp.h"
#include "platform/folder_scan.h"

class ReloadRules {
public:
    using Clock = std::chrono::steady_clock;
    // How often a watch looks, and how long a changed file must look whole
    // before it is taken up.
    struct Pace {
        Clock::duration lookEvery;
        int stillLooks;               // looks in a row that saw the same version
        Clock::duration cutFileWait;  // a model file shorter than it states, held still
    };
    // data/, looked at once a second.
    static constexpr Pace kDataFolder{std::chrono::seconds(1), 2, std::chrono::seconds(3)};
    // Files opened by path, looked at four times a second: a model left
    // shorter than it states is taken at the next look, as any other file.
    static constexpr Pace kOpenedFiles{std::chrono::milliseconds(250), 2, std::chrono::milliseconds(250)};

    // Which names are model files; the others are maps.
    using IsModel = std::function<bool(const std::string& name)>;

    explicit ReloadRules(Pace pace = kDataFolder, IsModel isModel = isModelName)
        : pace_(pace), isModel_(std::move(isModel)) {}
    const Pace& pace() const { return pace_; }

    // The endings of the files watched: models, then maps; with modern maps
    // also the PNG and JPEG maps those loaders read.
    static const std::vector<std::string>& endings(bool modernMaps = false);

    struct Action {
        enum class Kind {
            Load,        // a model file not loaded before
            Reload,      // a new version of a loaded model file
            Drop,        // a loaded model file is gone
            Wait,        // a model or map file changed but does not look whole yet
            MapChanged,  // a map file changed: the models naming it load again
        };
        Kind kind;
        std::string name;  // the file's name in the folder
        bool operator==(const Action&) const = default;
    };

    // The length a model file's first chunk states, or nothing when its
    // first six bytes are not a 3DS file's first chunk. Asked only of model
    // files that changed.
    using StatedLength = std::function<std::optional<std::uint64_t>(const std::string& name)>;

    // The files as they were when the library loaded them at start-up: they
    // need nothing until they change.
    void start(const std::vector<platform::StampedEntry>& files);
    // These versions were taken up (loaded, or read for a load), whatever
    // was known of the files before; the others stay as they are.
    void taken(const std::vector<platform::StampedEntry>& files);

    // One complete look at the folder, taken at `now`: what to do, models
    // before maps, in the order the files were given. A folder among the
    // files counts as no file of that name.
    std::vector<Action> look(const std::vector<platform::StampedEntry>& files, Clock::time_point now,
                             const StatedLength& statedLength);

    // Whether `name` ends in ".3ds", in any letter case.
    static bool isModelName(const std::string& name);

    // Whether a changed file is still waited for: the next look must come
    // even if nothing else changes.
    bool waiting() const;

private:
    struct Tracked {
        std::optional<platform::FileStamp> taken;    // the version taken up; none for a file never loaded
        std::optional<platform::FileStamp> pending;  // a different version, not yet taken
        Clock::time_point pendingSince{};
        int pendingLooks = 0;  // looks in a row that saw `pending`
        bool seen = false;     // in the current look
    };
    bool ready(const std::string& name, const Tracked& file, Clock::time_point now, const StatedLength& statedLength) const;

    Pace pace_;
    IsModel isModel_;
    std::unordered_map<std::string, Tracked> files_;
};

// The length stated by the first chunk of the model file at `path`, read
// without waiting: nothing for a file that is not a regular file, is shorter
// than a chunk header or does not start with a 3DS file's main chunk.
std::optional<std::uint64_t> statedModelLength(const std::string& path);
