/*
 * Walks the folder with readdir and tests each name before calling stat, so only matching entries
 * cost that call.
 */
#include "platform/folder_search.h"

#include <dirent.h>
#include <sys/stat.h>

#include "platform/text.h"

namespace platform {

std::vector<FolderEntry> searchFolder(const std::string& folder, const std::string& extension) {
    std::vector<FolderEntry> entries;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return entries;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (!endsWithIgnoringCase(name, extension)) continue;
        struct stat info {};
        const std::string full = folder + "/" + name;
        // A link to a folder counts as one; an entry on which stat fails, such as a dangling link,
        // is still listed, unflagged.
        const bool isDirectory = stat(full.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
        entries.push_back({name, isDirectory});
    }
    closedir(dir);
    return entries;
}

}  // namespace platform
