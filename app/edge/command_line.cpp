/*
 * Turns the argument list into one CommandLine value and holds the texts the program prints about
 * it. readCommandLine walks the arguments once, handing values to small strict readers that return
 * nothing for text they do not accept in full; a bad value or unknown option is recorded in the
 * result, not printed. endWithoutRun then prints what the result calls for and gives an exit
 * status, or nothing when the program should go on. pictureArguments goes the other way, writing a
 * parsed line out again as arguments that readCommandLine would accept.
 */
#include "app/edge/command_line.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#ifndef DOLMIRA_VERSION
// Used only when the build does not define the version; a definition from outside has to be a
// quoted string, as versionLine() joins it to text.
#define DOLMIRA_VERSION "unknown"
#endif

namespace cli {

namespace {

// GLUT's options (freeglut's glutInit takes these), with whether a value follows.
struct GlutOption {
    const char* name;
    bool takesValue;
};
// Whether a value follows matters here even though GLUT reads it: without the flag, the 800x600 of
// "-geometry 800x600" would be taken for a path.
constexpr GlutOption kGlutOptions[] = {
    {"-display", true}, {"-geometry", true}, {"-direct", false}, {"-indirect", false},
    {"-iconic", false}, {"-gldebug", false}, {"-sync", false},
};

// Matches the whole argument only, so "-geometry=800x600" is not found and ends as a bad option.
// The pointer returned is into the constant table and stays valid.
const GlutOption* glutOption(const char* arg) {
    for (const GlutOption& option : kGlutOptions) {
        if (std::strcmp(arg, option.name) == 0) return &option;
    }
    return nullptr;
}

// A whole decimal number from 1 to `largest`, nothing else.
std::optional<int> readSide(const std::string& text, int largest) {
    // Five characters hold at most 99999, so the sum below cannot overflow an int. Leading zeros
    // count towards the five: "00640" gives 640, "000640" is refused.
    if (text.empty() || text.size() > 5) return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value < 1 || value > largest) return std::nullopt;
    return value;
}

// strtod stops at the first character it cannot use, so `end` tells both failures: still at the
// start means no number, not at the terminator means something follows, as in "20s". It also reads
// "inf" and "nan", which is why isfinite is asked. Exponents pass: "1e3" is 1000 seconds, and
// exactly 3600 is still accepted.
std::optional<double> readSeconds(const char* text) {
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (end == text || *end != '\0' || !std::isfinite(value) || value <= 0.0 ||
        value > CommandLine::kLongestTimeLimit)
        return std::nullopt;
    return value;
}

// `given` is null when the option was the last argument; the ", not '...'" part is then left out.
std::string valueLines(const std::string& option, const std::string& wanted, const char* given) {
    std::string lines = "dolmira: option '" + option + "' needs " + wanted;
    if (given != nullptr) lines += ", not '" + std::string(given) + "'";
    return lines + "\nTry 'dolmira --help' for more information.\n";
}

}  // namespace

std::optional<PictureSize> readSize(const std::string& text) {
    const int largest = CommandLine::kLargestSide;
    const std::size_t cross = text.find('x');
    if (cross == std::string::npos) {
        const std::optional<int> side = readSide(text, largest);
        if (!side) return std::nullopt;
        // Adding 2 before dividing by 4 rounds to the nearest: 640 gives 1922 / 4 = 480, and 5
        // gives 17 / 4 = 4 for 3.75.
        return PictureSize{*side, std::max(1, (*side * 3 + 2) / 4)};
    }
    // Split at the first 'x' only, so "640x480x2" leaves "480x2" for the height and fails on its
    // 'x'; "x480" fails on the empty width.
    const std::optional<int> width = readSide(text.substr(0, cross), largest);
    const std::optional<int> height = readSide(text.substr(cross + 1), largest);
    if (!width || !height) return std::nullopt;
    return PictureSize{*width, *height};
}

// Help, version and errors return from inside the loop, so what stands after them is never looked
// at. Rules between options are checked only after the loop, which lets the options and paths come
// in any order. When an option is repeated, its last value holds.
CommandLine readCommandLine(int argc, const char* const* argv) {
    CommandLine line;
    bool optionsEnded = false;
    std::string sizeOrTimeGiven;  // the last of --size and --time-limit given
    bool upGiven = false;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (arg == nullptr) continue;
        // An empty argument does not start with '-' either, and so is kept as an empty path.
        if (optionsEnded || arg[0] != '-' || arg[1] == '\0') {  // "-" alone is a name
            line.paths.emplace_back(arg);
            continue;
        }
        if (std::strcmp(arg, "--") == 0) {
            optionsEnded = true;
        } else if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            line.action = CommandLine::Action::Help;
            return line;
        } else if (std::strcmp(arg, "--version") == 0) {
            line.action = CommandLine::Action::Version;
            return line;
        } else if (std::strcmp(arg, "--output") == 0 || std::strcmp(arg, "--size") == 0 ||
                   std::strcmp(arg, "--time-limit") == 0) {
            // The next argument is the value whatever it looks like, even if it starts with '-';
            // advancing `i` keeps it from being read again as an option or path.
            const char* value = i + 1 < argc ? argv[++i] : nullptr;
            const std::string option = arg;
            // Doubles as the error flag: it stays empty while the value is good.
            std::string wanted;
            if (option == "--output") {
                if (value != nullptr && value[0] != '\0') line.output = value;
                else wanted = "a file name";
            } else if (option == "--size") {
                const std::optional<PictureSize> size = value ? readSize(value) : std::nullopt;
                // The comma keeps both assignments in one statement under the if, so the else
                // still belongs to it.
                if (size) line.width = size->width, line.height = size->height;
                else wanted = "WIDTHxHEIGHT or one number, each from 1 to " + std::to_string(CommandLine::kLargestSide);
            } else {
                const std::optional<double> seconds = value ? readSeconds(value) : std::nullopt;
                // The 3600 in the message is written out, so it has to change together with
                // kLongestTimeLimit.
                if (seconds) line.timeLimit = *seconds;
                else wanted = "a number of seconds above 0, at most 3600";
            }
            if (!wanted.empty()) {
                line.action = CommandLine::Action::BadValue;
                line.problem = valueLines(option, wanted, value);
                return line;
            }
            // Remembered by name because width, height and timeLimit have defaults, which cannot
            // show whether the user gave them.
            if (option != "--output") sizeOrTimeGiven = option;
        } else if (std::strcmp(arg, "--up") == 0) {
            const char* value = i + 1 < argc ? argv[++i] : nullptr;
            const std::optional<opened::UpAxis> up = value ? opened::upAxisNamed(value) : std::nullopt;
            if (!up) {
                line.action = CommandLine::Action::BadValue;
                line.problem = valueLines("--up", "z or y", value);
                return line;
            }
            line.up = *up;
            upGiven = true;
        } else if (const GlutOption* option = glutOption(arg)) {
            // With the option last on the line there is no value to skip, and its absence is not
            // reported here.
            if (option->takesValue && i + 1 < argc) ++i;  // GLUT reads the value
        } else {
            line.action = CommandLine::Action::BadOption;
            line.badOption = arg;
            return line;
        }
    }
    // Only a line still set to Run gets here. The first rule broken is the one reported: "--up y
    // --output a.png" without a path names --up, not --output.
    if (line.output.empty() && !sizeOrTimeGiven.empty()) {
        line.action = CommandLine::Action::BadValue;
        line.problem = "dolmira: option '" + sizeOrTimeGiven + "' goes with --output FILE\n"
                       "Try 'dolmira --help' for more information.\n";
    } else if (upGiven && line.paths.empty()) {
        line.action = CommandLine::Action::BadValue;
        line.problem = "dolmira: option '--up' goes with a PATH to open\n"
                       "Try 'dolmira --help' for more information.\n";
    } else if (!line.output.empty() && line.paths.empty()) {
        line.action = CommandLine::Action::BadValue;
        line.problem = "dolmira: option '--output' needs a PATH to draw\n"
                       "Try 'dolmira --help' for more information.\n";
    }
    return line;
}

std::vector<std::string> pictureArguments(const CommandLine& line) {
    char seconds[32];
    // Seventeen significant digits bring back the same double when read again: 0.1 is written as
    // 0.10000000000000001. At most 24 characters are needed, so the buffer is large enough.
    std::snprintf(seconds, sizeof seconds, "%.17g", line.timeLimit);
    std::vector<std::string> arguments = {"--output", line.output, "--size",
                                          std::to_string(line.width) + "x" + std::to_string(line.height),
                                          "--time-limit", seconds, "--up", opened::optionName(line.up), "--"};
    arguments.insert(arguments.end(), line.paths.begin(), line.paths.end());
    return arguments;
}

std::string noPictureProgramLine(const std::string& path) {
    return "[OUTPUT] ERROR: Could not start '" + path + "': no picture without a window";
}

// The 640x480 and the 20 seconds in this text are typed in, not taken from CommandLine's defaults,
// and have to be kept in step with them.
std::string usage() {
    return "Usage: dolmira [PATH ...]\n"
           "       dolmira --up z|y PATH ...\n"
           "       dolmira --output FILE.png [--size WxH] [--time-limit SECONDS] [--up z|y]\n"
           "               PATH ...\n"
           "\n"
           "With no PATH: the models of ./data and the scene it holds (data/scene.txt,\n"
           "or the built-in one).\n"
           "PATH may be:\n"
           "  a model file (.3ds)      shown at once, framed, solid on an endless floor\n"
           "  a folder holding data/   the scene of that folder, as if started in it\n"
           "  any other folder         each .3ds file in it, as if each were given\n"
           "Several paths open together. Opened files are watched: a new version shows\n"
           "while the viewer runs.\n"
           "\n"
           "--up z shows model files with their +Z axis up (3D Studio's own; the default),\n"
           "--up y with their +Y axis up (as many exporters write); the key u turns them\n"
           "to the other one. A scene folder keeps +Z up, as its scene file assumes.\n"
           "\n"
           "--output FILE.png draws the paths' first view off screen, with no window and\n"
           "no display, and writes it as a PNG: 640x480, or --size WxH, or --size N for\n"
           "N x 3N/4 (a thumbnail's largest side). It gives up after 20 seconds, or\n"
           "--time-limit SECONDS. Status 0 once written, else an ERROR line and not 0.\n"
           "\n"
           "Keys: left mouse button drag up/down walks, any button drag left/right turns,\n"
           "middle or right button drag up/down looks up/down; arrow keys drive the car;\n"
           "space full screen; F12 screenshot (beside the first PATH); u the other axis up\n"
           "(model files); Escape or k quits.\n"
           "\n"
           "Options: -h, --help   this text;  --version   the version.\n"
           "The guide: docs/own-scene.md beside this program's README.\n";
}

std::string versionLine() { return std::string("dolmira ") + DOLMIRA_VERSION + "\n"; }

std::string badOptionLines(const std::string& option) {
    return "dolmira: unknown option '" + option + "'\n"
           "Try 'dolmira --help' for more information.\n";
}

// The two error cases break out to the shared status at the end, where an action without a case of
// its own would land too. The texts go through fputs, not as a printf format, since they can quote
// the user's arguments and a '%' there must print as itself.
std::optional<int> endWithoutRun(const CommandLine& command) {
    switch (command.action) {
        case CommandLine::Action::Help: std::fputs(usage().c_str(), stdout); return 0;
        case CommandLine::Action::Version: std::fputs(versionLine().c_str(), stdout); return 0;
        case CommandLine::Action::BadOption: std::fputs(badOptionLines(command.badOption).c_str(), stderr); break;
        case CommandLine::Action::BadValue: std::fputs(command.problem.c_str(), stderr); break;
        case CommandLine::Action::Run: return std::nullopt;
    }
    return kBadOptionStatus;
}

}  // namespace cli
