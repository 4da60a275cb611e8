// The program's command line: `dolmira [PATH ...]`, read before GLUT opens
// a window, so that --help, --version and a wrong option need no display;
// `--output FILE [--size WxH] [--time-limit S]` asks for a picture of the
// paths instead of a window (the picture program reads the same line);
// `--up z|y` names the files' axis that points up.
// GLUT's own options (-display NAME, -geometry WxH, -direct, ...) are passed
// over here and left for glutInit. No GL.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/opened/up_axis.h"

namespace cli {

struct CommandLine {
    enum class Action {
        Run,        // the viewer: classic with no path, else on the paths
        Help,       // print usage() and exit 0
        Version,    // print versionLine() and exit 0
        BadOption,  // print badOptionLines(badOption) on stderr and exit 2
        BadValue,   // print `problem` on stderr and exit 2
    };
    Action action = Action::Run;
    std::vector<std::string> paths;  // as given, in order
    std::string badOption;
    std::string problem;  // with BadValue: its lines, ending as badOptionLines does

    // --up z|y: the axis of the model files opened by path that points up
    // (a scene folder keeps +Z, which its scene file assumes).
    opened::UpAxis up = opened::UpAxis::Z;

    // --output FILE: one picture of the paths written there, no window.
    std::string output;
    int width = kDefaultWidth;
    int height = kDefaultHeight;
    double timeLimit = kDefaultTimeLimit;  // seconds the picture may take
    static constexpr int kDefaultWidth = 640;
    static constexpr int kDefaultHeight = 480;
    static constexpr int kLargestSide = 8192;
    static constexpr double kDefaultTimeLimit = 20.0;
    static constexpr double kLongestTimeLimit = 3600.0;
};

// A picture size: "WxH", or one number N for the largest side of a picture
// shaped as the window (4:3): N x 3N/4, rounded to the nearest, at least 1.
// Each side from 1 to kLargestSide; nothing for anything else.
struct PictureSize {
    int width;
    int height;
};
std::optional<PictureSize> readSize(const std::string& text);

// Reads argv[1..argc-1]. The first option that decides (help, version, a
// wrong one) wins; "--" ends the options, so a path may start with '-'.
CommandLine readCommandLine(int argc, const char* const* argv);

// The command line handed to the picture program for `line`'s --output:
// the output, size, time limit and up axis, then the paths after "--".
std::vector<std::string> pictureArguments(const CommandLine& line);
// The picture program, kept beside dolmira (platform::programBeside).
inline constexpr const char* kPictureProgram = "dolmira-picture";
// When the picture program cannot be started: one console line.
std::string noPictureProgramLine(const std::string& path);

std::string usage();
std::string versionLine();
// Two lines: the option named, then where the usage is.
std::string badOptionLines(const std::string& option);

inline constexpr int kBadOptionStatus = 2;

// For a command line that asks for no run (help, version, a wrong option or
// value): prints what it asks for and gives the status to exit with.
// Nothing for one that runs.
std::optional<int> endWithoutRun(const CommandLine& command);

}  // namespace cli
