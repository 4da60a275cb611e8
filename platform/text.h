// ASCII-only case rules shared by the folder search, path lookup and model
// library: bytes outside A-Z and a-z are compared as they are.
#pragma once

#include <string>
#include <string_view>

namespace platform {

constexpr char toLowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

inline bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (toLowerAscii(a[i]) != toLowerAscii(b[i])) return false;
    }
    return true;
}

inline bool endsWithIgnoringCase(std::string_view text, std::string_view ending) {
    return text.size() >= ending.size() && equalsIgnoringCase(text.substr(text.size() - ending.size()), ending);
}

inline std::string lowerCasedAscii(std::string text) {
    for (char& c : text) c = toLowerAscii(c);
    return text;
}

}  // namespace platform
