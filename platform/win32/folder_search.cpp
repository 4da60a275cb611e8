#include "platform/folder_search.h"

#include <windows.h>

#include "platform/text.h"

namespace platform {

std::vector<FolderEntry> searchFolder(const std::string& folder, const std::string& extension) {
    std::vector<FolderEntry> entries;
    const std::string pattern = folder + "\\*" + extension;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return entries;
    do {
        // The pattern also matches short 8.3 names and longer extensions
        // (".3dsx"), so the long name is checked again.
        if (!endsWithIgnoringCase(found.cFileName, extension)) continue;
        entries.push_back({found.cFileName, (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return entries;
}

}  // namespace platform
