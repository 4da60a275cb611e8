#include "app/edge/command_line.h"

#include <cstring>

#ifndef DOLMIRA_VERSION
#define DOLMIRA_VERSION "unknown"
#endif

namespace cli {

namespace {

// GLUT's options (freeglut's glutInit takes these), with whether a value follows.
struct GlutOption {
    const char* name;
    bool takesValue;
};
constexpr GlutOption kGlutOptions[] = {
    {"-display", true}, {"-geometry", true}, {"-direct", false}, {"-indirect", false},
    {"-iconic", false}, {"-gldebug", false}, {"-sync", false},
};

const GlutOption* glutOption(const char* arg) {
    for (const GlutOption& option : kGlutOptions) {
        if (std::strcmp(arg, option.name) == 0) return &option;
    }
    return nullptr;
}

}  // namespace

CommandLine readCommandLine(int argc, const char* const* argv) {
    CommandLine line;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (arg == nullptr) continue;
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
        } else if (const GlutOption* option = glutOption(arg)) {
            if (option->takesValue && i + 1 < argc) ++i;  // GLUT reads the value
        } else {
            line.action = CommandLine::Action::BadOption;
            line.badOption = arg;
            return line;
        }
    }
    return line;
}

std::string usage() {
    return "Usage: dolmira [PATH ...]\n"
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
           "Keys: left mouse button drag up/down walks, any button drag left/right turns,\n"
           "middle or right button drag up/down looks up/down; arrow keys drive the car;\n"
           "space full screen; F12 screenshot (beside the first PATH); Escape or k quits.\n"
           "\n"
           "Options: -h, --help   this text;  --version   the version.\n"
           "The guide: docs/own-scene.md beside this program's README.\n";
}

std::string versionLine() { return std::string("dolmira ") + DOLMIRA_VERSION + "\n"; }

std::string badOptionLines(const std::string& option) {
    return "dolmira: unknown option '" + option + "'\n"
           "Try 'dolmira --help' for more information.\n";
}

}  // namespace cli
