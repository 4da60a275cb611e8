#include "platform/folder_scan.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include "platform/posix/stat_stamp.h"
#include "platform/text.h"

namespace platform {

struct FolderScan::State {
    DIR* dir = nullptr;
};

FolderScan::FolderScan(const std::string& folder) : state_(std::make_unique<State>()) {
    state_->dir = opendir(folder.c_str());
}

FolderScan::~FolderScan() {
    if (state_->dir != nullptr) closedir(state_->dir);
}

bool FolderScan::next(std::size_t count, const std::vector<std::string>& extensions, std::vector<StampedEntry>& out) {
    if (state_->dir == nullptr) return false;
    for (std::size_t read = 0; read < count; ++read) {
        const dirent* entry = readdir(state_->dir);
        if (entry == nullptr) {
            closedir(state_->dir);
            state_->dir = nullptr;
            return false;
        }
        const std::string name = entry->d_name;
        bool wanted = false;
        for (const std::string& extension : extensions) wanted = wanted || endsWithIgnoringCase(name, extension);
        if (!wanted) continue;
        // stat, not lstat: a link to a model counts as the model, as the
        // loader opens it. Nothing is opened, so special entries answer at once.
        struct stat info {};
        if (fstatat(dirfd(state_->dir), entry->d_name, &info, 0) != 0) continue;
        out.push_back({name, stampOf(info), S_ISDIR(info.st_mode)});
    }
    return true;
}

}  // namespace platform
