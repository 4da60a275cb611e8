#include "platform/new_file.h"

#include <windows.h>

namespace platform {

bool entryExists(const std::string& path) {
    if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
    const DWORD error = GetLastError();
    return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
}

// Without MOVEFILE_REPLACE_EXISTING the move fails when `to` exists; within
// one folder it is a rename of the directory entry.
bool moveWithoutReplacing(const std::string& from, const std::string& to) {
    return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH) != 0;
}

}  // namespace platform
