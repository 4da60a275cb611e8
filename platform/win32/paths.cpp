/*
 * Wraps the Win32 ANSI calls for the working directory and the folder test, turning their failure
 * values into nullopt or false.
 */
#include "platform/paths.h"

#include <windows.h>

namespace platform {

char pathSeparator() { return '\\'; }

std::optional<std::string> currentDirectory() {
    const DWORD needed = GetCurrentDirectoryA(0, nullptr);
    if (needed == 0) return std::nullopt;
    std::string buffer(needed, '\0');
    const DWORD written = GetCurrentDirectoryA(needed, buffer.data());
    // The first call counts the terminating null, the second does not: 8 and 7 for "C:\Temp". A
    // result not below the first means the directory changed to a longer one in between.
    if (written == 0 || written >= needed) return std::nullopt;
    buffer.resize(written);
    return buffer;
}

bool setCurrentDirectory(const std::string& path) { return SetCurrentDirectoryA(path.c_str()) != 0; }

bool isFolder(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Windows opens names without regard to case and takes either separator.
std::string resolvePath(const std::string& path) { return path; }

bool pathCanBeHeld(const std::string& path) { return path.find_first_of("?*") == std::string::npos; }

}  // namespace platform
