// A folder name beyond Latin-1, in the two forms a test needs: as the program
// holds a path (a narrow string: the ANSI code page's bytes on Windows, UTF-8
// elsewhere) and as a std::filesystem::path to make the folder with.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

struct CodePageName {
    std::string narrow;
    std::filesystem::path path;
};

// Cyrillic when the system holds it in a narrow string, else a name with the
// euro sign (in code page 1252, one of the bytes where it differs from
// Latin-1); nothing when neither can be held.
std::optional<CodePageName> nameBeyondLatin1();
