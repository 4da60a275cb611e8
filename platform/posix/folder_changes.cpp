/*
 * Lets inotify queue the folder's events on a descriptor, and empties that queue each time the
 * caller asks. Several events between two calls thus give a single yes. Once the watch is lost, or
 * if it was never set up, the answer stays yes without reading.
 */
#include "platform/folder_changes.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cstring>

namespace platform {

namespace {

constexpr std::uint32_t kChanges = IN_CREATE | IN_DELETE | IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVED_FROM |
                                   IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;
// The folder itself went, or events were lost: the watch can no longer tell.
constexpr std::uint32_t kWatchLost = IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_Q_OVERFLOW | IN_UNMOUNT;

}  // namespace

struct FolderChanges::State {
    int fd = -1;
    bool lost = false;
};

FolderChanges::FolderChanges(const std::string& folder) : state_(std::make_unique<State>()) {
    state_->fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // The descriptor stays open even when the watch fails, and the destructor closes it.
    if (state_->fd >= 0 && inotify_add_watch(state_->fd, folder.c_str(), kChanges) < 0) state_->lost = true;
}

FolderChanges::~FolderChanges() {
    if (state_->fd >= 0) close(state_->fd);
}

bool FolderChanges::changedSinceLastAsked() {
    if (state_->fd < 0 || state_->lost) return true;
    bool changed = false;
    alignas(inotify_event) char buffer[4096];
    // Drains what is queued; the read never waits (IN_NONBLOCK).
    for (;;) {
        const ssize_t got = read(state_->fd, buffer, sizeof buffer);
        if (got <= 0) break;
        changed = true;
        for (ssize_t at = 0; static_cast<std::size_t>(got - at) >= sizeof(inotify_event);) {
            inotify_event event;
            std::memcpy(&event, buffer + at, sizeof event);
            if (event.mask & kWatchLost) state_->lost = true;
            // Records vary in length, as a padded name may follow the 16-byte header: with len 32,
            // the next one starts 48 bytes on.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
        }
    }
    return changed || state_->lost;
}

}  // namespace platform
