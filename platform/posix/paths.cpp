/*
 * Answers questions about the working directory and folders with POSIX calls, and fits a path
 * written with backslashes or in another letter case to the names on disk. resolvePath first tries
 * the path with only its separators turned. If nothing is there, it walks the path from the left
 * and has findIgnoringCase read a folder for a component not found as spelled.
 */
#include "platform/paths.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <vector>

#include "platform/posix/case_lookup_reads.h"
#include "platform/text.h"

namespace platform {

char pathSeparator() { return '/'; }

std::optional<std::string> currentDirectory() {
    std::vector<char> buffer(256);
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        // Only ERANGE means the buffer is too short. The size is tested before it doubles, so the
        // last try is with 2 MiB.
        if (errno != ERANGE || buffer.size() > (1u << 20)) return std::nullopt;
        buffer.resize(buffer.size() * 2);
    }
    return std::string(buffer.data());
}

bool setCurrentDirectory(const std::string& path) { return chdir(path.c_str()) == 0; }

bool isFolder(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

namespace {

bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// The entry of `folder` whose name equals `name` ignoring ASCII case, if any.
std::optional<std::string> findIgnoringCase(const std::string& folder, const std::string& name) {
    // For the first component of a relative path the folder is "", which opendir would refuse.
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    countCaseLookupFolderRead();
    if (dir == nullptr) return std::nullopt;
    std::optional<std::string> found;
    while (const dirent* entry = readdir(dir)) {
        if (equalsIgnoringCase(entry->d_name, name)) {
            found = entry->d_name;
            break;
        }
    }
    closedir(dir);
    return found;
}

}  // namespace

std::string resolvePath(const std::string& path) {
    std::string slashed = path;
    for (char& c : slashed) {
        if (c == '\\') c = '/';
    }
    if (slashed.empty() || exists(slashed)) return slashed;

    // Rebuild the path component by component, taking each from disk.
    std::string resolved = slashed[0] == '/' ? "/" : "";
    std::size_t begin = 0;
    while (begin <= slashed.size()) {
        std::size_t end = slashed.find('/', begin);
        if (end == std::string::npos) end = slashed.size();
        const std::string component = slashed.substr(begin, end - begin);
        begin = end + 1;
        if (component.empty()) continue;
        std::string candidate = resolved + component;
        if (!exists(candidate) && component != "." && component != "..") {
            const auto match = findIgnoringCase(resolved, component);
            // One component without a match gives up the whole walk, so no half-corrected path is
            // returned.
            if (!match) return slashed;
            candidate = resolved + *match;
        }
        resolved = candidate;
        // For "data\x.bmp" beside "Data/X.BMP", this makes "Data/", then the last component
        // completes "Data/X.BMP" without a slash.
        if (end < slashed.size()) resolved += '/';
    }
    return resolved;
}

bool pathCanBeHeld(const std::string&) { return true; }

}  // namespace platform
