// The folder below the current directory that holds the models, their maps
// and the scene file: its name and the paths into it.
#pragma once

#include <optional>
#include <string>

inline constexpr const char* kDataFolder = "data";

// "data/<name>" (the system's separator), as the console lines name files.
std::string pathInData(const std::string& name);

// The data folder's full path; nothing when the current directory is unknown.
std::optional<std::string> dataFolderPath();
