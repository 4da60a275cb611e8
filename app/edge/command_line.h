// The program's command line: `dolmira [PATH ...]`, read before GLUT opens
// a window, so that --help, --version and a wrong option need no display.
// GLUT's own options (-display NAME, -geometry WxH, -direct, ...) are passed
// over here and left for glutInit. No GL.
#pragma once

#include <string>
#include <vector>

namespace cli {

struct CommandLine {
    enum class Action {
        Run,        // the viewer: classic with no path, else on the paths
        Help,       // print usage() and exit 0
        Version,    // print versionLine() and exit 0
        BadOption,  // print badOptionLines(badOption) on stderr and exit 2
    };
    Action action = Action::Run;
    std::vector<std::string> paths;  // as given, in order
    std::string badOption;
};

// Reads argv[1..argc-1]. The first option that decides (help, version, a
// wrong one) wins; "--" ends the options, so a path may start with '-'.
CommandLine readCommandLine(int argc, const char* const* argv);

std::string usage();
std::string versionLine();
// Two lines: the option named, then where the usage is.
std::string badOptionLines(const std::string& option);

inline constexpr int kBadOptionStatus = 2;

}  // namespace cli
