// Path conventions of the host system.
#pragma once

#include <optional>
#include <string>

namespace platform {

// The separator the program puts between a folder and a file name:
// '\\' on Windows, '/' elsewhere.
char pathSeparator();

// The current directory, or nothing when the system cannot tell it.
std::optional<std::string> currentDirectory();

// Makes `path` the current directory; false when it cannot.
bool setCurrentDirectory(const std::string& path);

// Whether `path` names a folder, through links. Paths are the program's
// narrow strings, passed to the system as they are: on Windows in the ANSI
// code page, as the command line hands them over (std::filesystem::path
// takes a narrow string otherwise there, and misses a Cyrillic folder under
// a Cyrillic code page).
bool isFolder(const std::string& path);

// The name under which `path` is opened. Model files name their maps the
// Windows way (`maps\WOOD.BMP`); on POSIX a backslash is read as a separator,
// and when no file has exactly the given name, each component is matched
// against its folder ignoring ASCII case. On Windows the path is unchanged.
std::string resolvePath(const std::string& path);

// Whether `path`, as the program was handed it, names what the user gave.
// On Windows the command line reaches the program in the ANSI code page,
// where a character it lacks arrives as '?', which no file name holds; on
// POSIX every path is held as its bytes.
bool pathCanBeHeld(const std::string& path);

}  // namespace platform
