/*
 * Lists a folder in slices, so that a long scan can be spread over several calls of next. State
 * keeps the search handle and one entry read ahead: the constructor fetches the first, and next
 * deals with the held entry before fetching its successor.
 */
#include "platform/folder_scan.h"

#include <windows.h>

#include "platform/text.h"

namespace platform {

struct FolderScan::State {
    HANDLE search = INVALID_HANDLE_VALUE;
    WIN32_FIND_DATAA found{};
    bool haveFound = false;  // `found` holds an entry not yet handed out
};

FolderScan::FolderScan(const std::string& folder) : state_(std::make_unique<State>()) {
    const std::string pattern = folder + "\\*";
    state_->search = FindFirstFileA(pattern.c_str(), &state_->found);
    state_->haveFound = state_->search != INVALID_HANDLE_VALUE;
}

FolderScan::~FolderScan() {
    if (state_->search != INVALID_HANDLE_VALUE) FindClose(state_->search);
}

bool FolderScan::next(std::size_t count, const std::vector<std::string>& extensions, std::vector<StampedEntry>& out) {
    // The count limits entries looked at, not entries added: 10 with two matches appends two and
    // returns true. If the tenth was the last, only the following call returns false.
    for (std::size_t read = 0; read < count; ++read) {
        if (!state_->haveFound) {
            if (state_->search != INVALID_HANDLE_VALUE) FindClose(state_->search);
            // Cleared so that neither a later call nor the destructor closes the handle again.
            state_->search = INVALID_HANDLE_VALUE;
            return false;
        }
        const WIN32_FIND_DATAA& found = state_->found;
        bool wanted = false;
        for (const std::string& extension : extensions) wanted = wanted || endsWithIgnoringCase(found.cFileName, extension);
        if (wanted) {
            // The search already carries each entry's time and size.
            const auto modified = (static_cast<std::uint64_t>(found.ftLastWriteTime.dwHighDateTime) << 32) |
                                  found.ftLastWriteTime.dwLowDateTime;
            const auto size = (static_cast<std::uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
            out.push_back({found.cFileName, FileStamp{static_cast<std::int64_t>(modified), size},
                           (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
        }
        state_->haveFound = FindNextFileA(state_->search, &state_->found) != 0;
    }
    return true;
}

}  // namespace platform
