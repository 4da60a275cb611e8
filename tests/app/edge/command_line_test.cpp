// The command line as main reads it before GLUT starts.
#include "app/edge/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Action = cli::CommandLine::Action;

cli::CommandLine read(std::vector<const char*> args) {
    args.insert(args.begin(), "dolmira");
    return cli::readCommandLine(static_cast<int>(args.size()), args.data());
}

struct Case {
    const char* what;
    std::vector<const char*> args;
    Action action;
    std::vector<std::string> paths;
    std::string badOption;
};

TEST(CommandLineTest, ReadsPathsOptionsAndGlutsOwnOptions) {
    const std::vector<Case> cases = {
        {"nothing: the classic viewer", {}, Action::Run, {}, ""},
        {"one model", {"house.3ds"}, Action::Run, {"house.3ds"}, ""},
        {"several, in order", {"b.3ds", "examples/hills", "a.3DS"}, Action::Run, {"b.3ds", "examples/hills", "a.3DS"}, ""},
        {"a Windows path with spaces", {"C:\\My Models\\house.3ds"}, Action::Run, {"C:\\My Models\\house.3ds"}, ""},
        {"help", {"--help"}, Action::Help, {}, ""},
        {"help, short", {"-h"}, Action::Help, {}, ""},
        {"help after a path", {"a.3ds", "--help"}, Action::Help, {"a.3ds"}, ""},
        {"version", {"--version"}, Action::Version, {}, ""},
        {"unknown long option", {"--frobnicate"}, Action::BadOption, {}, "--frobnicate"},
        {"unknown short option", {"-x", "a.3ds"}, Action::BadOption, {}, "-x"},
        {"an option that only looks like help", {"--helpme"}, Action::BadOption, {}, "--helpme"},
        {"GLUT's options and their values left to GLUT",
         {"-display", ":3", "-geometry", "100x100", "-sync", "a.3ds"}, Action::Run, {"a.3ds"}, ""},
        {"GLUT's option at the very end without its value", {"a.3ds", "-display"}, Action::Run, {"a.3ds"}, ""},
        {"-- ends the options", {"--", "--help", "-x"}, Action::Run, {"--help", "-x"}, ""},
        {"a lone dash is a name", {"-"}, Action::Run, {"-"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const cli::CommandLine line = read(c.args);
        EXPECT_EQ(line.action, c.action);
        EXPECT_EQ(line.paths, c.paths);
        EXPECT_EQ(line.badOption, c.badOption);
    }
}

TEST(CommandLineTest, TextsNameWhatTheyAreFor) {
    EXPECT_NE(cli::usage().find("dolmira [PATH ...]"), std::string::npos);
    EXPECT_NE(cli::usage().find("docs/own-scene.md"), std::string::npos);
    EXPECT_EQ(cli::badOptionLines("--x"), "dolmira: unknown option '--x'\nTry 'dolmira --help' for more information.\n");
    EXPECT_EQ(cli::versionLine().rfind("dolmira ", 0), 0u);
    EXPECT_EQ(cli::versionLine().back(), '\n');
}

}  // namespace
