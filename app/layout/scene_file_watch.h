// The watch on data/scene.txt (any letter case): finds the file, notes its
// time and size, and says when it came, changed or went. Reading it is
// readSceneFile's.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "app/layout/scene_file_reader.h"
#include "platform/file_stamp.h"

class SceneFileWatch {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr Clock::duration kLookEvery = std::chrono::seconds(1);

    // What a look found.
    struct Change {
        enum class Kind { Changed, Removed } kind;
        std::string path;  // the file now (Changed) or the one gone (Removed)
    };

    // Start-up: the file's path as the console lines name it, or nothing.
    std::optional<std::string> start(Clock::time_point now);
    // Called every idle cycle; looks only when kLookEvery has passed since
    // the last look. Nothing when the file is as it was (or still absent).
    std::optional<Change> look(Clock::time_point now);

private:
    Clock::time_point lastLook_{};
    std::optional<std::string> seenPath_;  // the scene file of the last look
    std::optional<platform::FileStamp> seenStamp_;
};

// Maps and reads the scene file at `path`, printing its lines. Nothing, after
// an error line, when it cannot be opened or is too large.
std::optional<scenefile::Parsed> readSceneFile(const std::string& path,
                                               const std::function<bool(const std::string&)>& hasModel);
