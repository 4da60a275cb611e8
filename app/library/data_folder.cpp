/*
 * Joins the data folder's name with the system's separator, without checking that the path exists.
 */
#include "app/library/data_folder.h"

#include "platform/paths.h"

// The separator becomes a string first, since adding a bare char to kDataFolder would be pointer
// arithmetic.
std::string pathInData(const std::string& name) { return kDataFolder + std::string(1, platform::pathSeparator()) + name; }

std::optional<std::string> dataFolderPath() {
    const auto cwd = platform::currentDirectory();
    if (!cwd) return std::nullopt;
    return *cwd + platform::pathSeparator() + kDataFolder;
}
