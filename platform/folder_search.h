// Lists the entries of one folder whose names end in a given extension.
#pragma once

#include <string>
#include <vector>

namespace platform {

struct FolderEntry {
    std::string name;  // as the system reports it, no folder part
    bool isDirectory = false;
};

// Entries of `folder` whose names end in `extension` (ASCII letters compared
// without regard to case), in the order the system reports them. Directories
// are reported too, flagged, so that callers can pass over them. A folder
// that cannot be read gives an empty list.
std::vector<FolderEntry> searchFolder(const std::string& folder, const std::string& extension);

}  // namespace platform
