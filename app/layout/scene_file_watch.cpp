/*
 * Polls the data folder for the scene file, and separately reads such a file into a parsed scene.
 * The watch's start notes path and stamp as the baseline that look compares against, so it comes
 * first; otherwise look reports a file already there as Changed. Reading shares no state with the
 * watch: the caller passes on the path it was given.
 */
#include "app/layout/scene_file_watch.h"

#include "app/library/data_folder.h"
#include "platform/console.h"
#include "platform/folder_search.h"
#include "platform/file_bytes.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace {

constexpr const char* kFileName = "scene.txt";

// data/scene.txt in any letter case, named as the folder reports it.
std::optional<std::string> findFile() {
    const auto folder = dataFolderPath();
    if (!folder) return std::nullopt;
    // The first match wins, so where names differ by case alone, the folder's order decides
    // between them.
    for (const platform::FolderEntry& entry : platform::searchFolder(*folder, ".txt")) {
        if (platform::equalsIgnoringCase(entry.name, kFileName)) return pathInData(entry.name);
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> SceneFileWatch::start(Clock::time_point now) {
    lastLook_ = now;
    seenPath_ = findFile();
    if (seenPath_) seenStamp_ = platform::fileStamp(*seenPath_);
    return seenPath_;
}

std::optional<SceneFileWatch::Change> SceneFileWatch::look(Clock::time_point now) {
    // Measured from the last real look: after one at 0.0 s, a call at 0.6 s returns here, and one
    // at 1.2 s looks and moves the next to 2.2 s at the earliest.
    if (now - lastLook_ < kLookEvery) return std::nullopt;
    lastLook_ = now;
    const std::optional<std::string> path = findFile();
    if (!path) {
        std::optional<Change> gone;
        // Told once, since the path is forgotten just below.
        if (seenPath_) gone = Change{Change::Kind::Removed, *seenPath_};
        seenPath_.reset();
        seenStamp_.reset();
        return gone;
    }
    const std::optional<platform::FileStamp> stamp = platform::fileStamp(*path);
    // A rename that changes only letter case counts as a change. Two empty stamps compare equal,
    // so a file whose stamp cannot be had is not reported at every look.
    if (path == seenPath_ && stamp == seenStamp_) return std::nullopt;
    seenPath_ = path;
    seenStamp_ = stamp;
    return Change{Change::Kind::Changed, *path};
}

std::optional<scenefile::Parsed> readSceneFile(const std::string& path,
                                               const std::function<bool(const std::string&)>& hasModel) {
    // Reading takes regular files only and never waits: a folder or a named
    // pipe under the name is refused here. One byte over the limit tells a
    // file that is too large without reading all of it.
    const platform::FileBytes file(path, scenefile::kMaxFileBytes + 1);
    std::string_view text;
    switch (file.status()) {
        case platform::FileBytes::Status::Read:
            text = {reinterpret_cast<const char*>(file.data()), file.size()};
            break;
        case platform::FileBytes::Status::Empty: break;
        case platform::FileBytes::Status::OpenFailed:
        case platform::FileBytes::Status::ReadFailed:
            platform::printLine("[SCENE] ERROR: Could not open '" + path + "': built-in layout used");
            return std::nullopt;
    }
    // A file of exactly 16777216 bytes passes.
    if (text.size() > scenefile::kMaxFileBytes) {
        platform::printLine("[SCENE] ERROR: Layout '" + path + "' is larger than " +
                            std::to_string(scenefile::kMaxFileBytes >> 20) + " MB: built-in layout used");
        return std::nullopt;
    }
    scenefile::Parsed parsed = scenefile::parse(text, path, hasModel);
    for (const std::string& message : parsed.messages) platform::printLine(message);
    platform::printLine(scenefile::loadedLine(path, parsed.scene));
    return parsed;
}
