// POSIX: a path is its bytes, here UTF-8.
#include "tests/app/opened/code_page_name.h"

std::optional<CodePageName> nameBeyondLatin1() {
    const char8_t* name = u8"\u041a\u0430\u0444\u0435";  // Cyrillic "Kafe"
    return CodePageName{std::string(reinterpret_cast<const char*>(name)), std::filesystem::path(name)};
}
