// Console lines: every message is one line (or, for a few, two) written to
// standard output and flushed at once, so lines appear in event order even
// when the output is a pipe.
#pragma once

#include <cstdio>
#include <string_view>

namespace platform {

inline void printLine(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

}  // namespace platform
