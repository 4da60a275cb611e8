/*
 * Tracks for each file the version last taken up and, if it differs, the version being waited for.
 * Each look compares the folder's stamps with these, lets `ready` judge whether a changed file is
 * whole, and returns the actions for the caller to carry out. `start` sets the first versions,
 * without which every model would come out as a Load. A look must be given the complete folder,
 * because a file absent from it is forgotten, and dropped if it was a loaded model.
 */
#include "app/library/reload_rules.h"

#include <cstring>

#include "model/chunk_ids.h"
#include "platform/file_bytes.h"
#include "platform/text.h"

namespace {

constexpr std::uint64_t kChunkHeaderBytes = 6;  // id (2 bytes), length of the whole chunk (4)

}  // namespace

const std::vector<std::string>& ReloadRules::endings(bool modernMaps) {
    static const std::vector<std::string> kClassic{".3ds", ".bmp", ".tga"};
    static const std::vector<std::string> kModern{".3ds", ".bmp", ".tga", ".png", ".jpg", ".jpeg"};
    return modernMaps ? kModern : kClassic;
}

bool ReloadRules::isModelName(const std::string& name) { return platform::endsWithIgnoringCase(name, ".3ds"); }

bool ReloadRules::waiting() const {
    for (const auto& [name, file] : files_) {
        if (file.pending) return true;
    }
    return false;
}

void ReloadRules::start(const std::vector<platform::StampedEntry>& files) {
    files_.clear();
    taken(files);
}

void ReloadRules::taken(const std::vector<platform::StampedEntry>& files) {
    for (const platform::StampedEntry& entry : files) {
        if (entry.isDirectory) continue;
        Tracked& file = files_[entry.name];
        file.taken = entry.stamp;
        file.pending.reset();
        file.pendingLooks = 0;
    }
}

// Needs `file.pending` to be set. With the data folder's pace, a model stating 5000 bytes but
// stamped with 3000 waits until that stamp has stood for 3 seconds; at 5000 bytes it is ready in
// the first look that sees it.
bool ReloadRules::ready(const std::string& name, const Tracked& file, Clock::time_point now,
                       const StatedLength& statedLength) const {
    if (isModel_(name)) {
        const std::optional<std::uint64_t> stated = statedLength(name);
        // A stated length shorter than the header itself tells nothing.
        if (stated && *stated >= kChunkHeaderBytes) {
            return file.pending->size >= *stated || now - file.pendingSince >= pace_.cutFileWait;
        }
    }
    return file.pendingLooks >= pace_.stillLooks;
}

std::vector<ReloadRules::Action> ReloadRules::look(const std::vector<platform::StampedEntry>& files,
                                                 Clock::time_point now, const StatedLength& statedLength) {
    for (auto& [name, file] : files_) file.seen = false;
    std::vector<Action> models;
    std::vector<Action> maps;
    for (const platform::StampedEntry& entry : files) {
        if (entry.isDirectory) continue;
        Tracked& file = files_[entry.name];
        file.seen = true;
        // Also reached when a file returns to the version already taken, which ends the wait for
        // the other one.
        if (file.taken == entry.stamp) {
            file.pending.reset();
            continue;
        }
        // Any new stamp restarts both the time and the count. With stillLooks at 2, a changed map
        // gives Wait in the first look and MapChanged in the second, provided its stamp is the
        // same in both.
        if (file.pending != entry.stamp) {
            file.pending = entry.stamp;
            file.pendingSince = now;
            file.pendingLooks = 1;
        } else {
            ++file.pendingLooks;
        }
        const bool isModel = isModel_(entry.name);
        std::vector<Action>& actions = isModel ? models : maps;
        if (!ready(entry.name, file, now, statedLength)) {
            actions.push_back({Action::Kind::Wait, entry.name});
            continue;
        }
        const Action::Kind kind = !isModel ? Action::Kind::MapChanged
                                  : file.taken ? Action::Kind::Reload
                                               : Action::Kind::Load;
        actions.push_back({kind, entry.name});
        // Marked as taken when the action is handed out, whether or not the load then succeeds; a
        // file that fails to load is not tried again until its stamp changes.
        file.taken = file.pending;
        file.pending.reset();
    }
    for (auto it = files_.begin(); it != files_.end();) {
        if (it->second.seen) {
            ++it;
            continue;
        }
        // A model that vanishes before it was ever taken needs no Drop, and a vanished map gives
        // no action. Erasing either means that its return counts as a new file.
        if (isModel_(it->first) && it->second.taken) models.push_back({Action::Kind::Drop, it->first});
        it = files_.erase(it);
    }
    models.insert(models.end(), maps.begin(), maps.end());
    return models;
}

std::optional<std::uint64_t> statedModelLength(const std::string& path) {
    const platform::FileBytes file(path, kChunkHeaderBytes);
    if (file.status() != platform::FileBytes::Status::Read || file.size() < kChunkHeaderBytes) return std::nullopt;
    const unsigned char* bytes = file.data();
    const auto id = static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
    if (id != static_cast<std::uint16_t>(ChunkId::Main)) return std::nullopt;
    // The length is stored low byte first: bytes 10 27 00 00 in hex give 0x2710, or 10000.
    // Widening each byte before the shift keeps a high top byte from overflowing an int.
    return std::uint64_t{bytes[2]} | (std::uint64_t{bytes[3]} << 8) | (std::uint64_t{bytes[4]} << 16) |
           (std::uint64_t{bytes[5]} << 24);
}
