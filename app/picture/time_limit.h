// The picture program's bound on time: a file that takes too long to read or
// draw (a hostile one, a huge one on a slow machine) ends the program with an
// ERROR line, so that a file manager's thumbnailer never waits on it. POSIX
// timer and signal; the picture program is built where OSMesa is.
#pragma once

#include <string>

namespace picture {

// After `seconds` of wall time, prints timeLimitLine(seconds, output),
// removes `temporary` (the picture's name while it is written) and ends
// the process with kTimeLimitStatus, wherever it is.
void startTimeLimit(double seconds, const std::string& output, const std::string& temporary);

std::string timeLimitLine(double seconds, const std::string& output);

inline constexpr int kTimeLimitStatus = 3;

}  // namespace picture
