// Windows: the narrow form is what the ANSI code page makes of the name, as
// the command line would hand it over.
#include "tests/app/opened/code_page_name.h"

#include <windows.h>

std::optional<CodePageName> nameBeyondLatin1() {
    for (const wchar_t* name : {L"\u041a\u0430\u0444\u0435", L"\u20acuro"}) {  // Cyrillic "Kafe", "€uro"
        char narrow[64];
        BOOL lossy = FALSE;
        const int length = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, name, -1, narrow, sizeof narrow,
                                               nullptr, &lossy);
        if (length > 0 && !lossy) return CodePageName{std::string(narrow), std::filesystem::path(name)};
    }
    return std::nullopt;
}
