#include "platform/folder_changes.h"

#include <windows.h>

namespace platform {

struct FolderChanges::State {
    HANDLE notification = INVALID_HANDLE_VALUE;
};

FolderChanges::FolderChanges(const std::string& folder) : state_(std::make_unique<State>()) {
    state_->notification = FindFirstChangeNotificationA(
        folder.c_str(), FALSE,
        // Attributes too: a modification time set without a write is
        // reported only as that under some implementations (Wine's).
        FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME | FILE_NOTIFY_CHANGE_SIZE |
            FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_ATTRIBUTES);
}

FolderChanges::~FolderChanges() {
    if (state_->notification != INVALID_HANDLE_VALUE) FindCloseChangeNotification(state_->notification);
}

bool FolderChanges::changedSinceLastAsked() {
    if (state_->notification == INVALID_HANDLE_VALUE) return true;
    const DWORD state = WaitForSingleObject(state_->notification, 0);
    if (state == WAIT_TIMEOUT) return false;
    // Signalled (or failed): asks for the next change, and says yes.
    if (state != WAIT_OBJECT_0 || !FindNextChangeNotification(state_->notification)) {
        FindCloseChangeNotification(state_->notification);
        state_->notification = INVALID_HANDLE_VALUE;
    }
    return true;
}

}  // namespace platform
