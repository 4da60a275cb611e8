// The command line as main reads it before GLUT starts.
#include "app/edge/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Action = cli::CommandLine::Action;

// Builds the argument list as main would get it: the program's name goes in at index 0, so a test
// row lists only what follows it. The vector is taken by value, so the insert leaves the caller's
// row unchanged. No null pointer follows the last argument, so only the count marks the end. The
// strings are borrowed and must live until the call returns.
cli::CommandLine read(std::vector<const char*> args) {
    args.insert(args.begin(), "dolmira");
    return cli::readCommandLine(static_cast<int>(args.size()), args.data());
}

// One row of the table below. All three results are checked in each row, so a row that ends in
// Help or BadOption also fixes which paths were kept by then.
struct Case {
    const char* what;
    std::vector<const char*> args;
    Action action;
    std::vector<std::string> paths;
    std::string badOption;
};

TEST(CommandLineTest, ReadsPathsOptionsAndGlutsOwnOptions) {
    // Reading stops at the first unknown option: "-x" before "a.3ds" leaves the paths empty, while
    // "a.3ds" before "--help" stays in them. Of GLUT's options here, -display and -geometry take
    // the next argument with them and -sync does not, so of six arguments only "a.3ds" is a path.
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
        // Adds the row's name to any failure in this pass; the checks do not stop the loop, so one
        // run shows each row that fails.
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
    // Compared whole, line breaks included, unlike the usage text, of which only a few phrases are
    // looked for.
    EXPECT_EQ(cli::badOptionLines("--x"), "dolmira: unknown option '--x'\nTry 'dolmira --help' for more information.\n");
    // A search backwards from position 0 can match only at the very start, so this gives 0 when
    // the line begins with the name and npos otherwise.
    EXPECT_EQ(cli::versionLine().rfind("dolmira ", 0), 0u);
    EXPECT_EQ(cli::versionLine().back(), '\n');
}

}  // namespace

namespace {

// One row for the picture options. The fields are checked on failing rows too, so these must hold
// what was read before the failure, and the defaults (no output, 640 x 480, 20 seconds) for the
// rest.
struct PictureCase {
    const char* what;
    std::vector<const char*> args;
    Action action;
    std::string output;
    int width, height;
    double timeLimit;
    std::string problem;  // its first line
};

// Without a line break find gives npos and substr takes the whole text, so an empty problem stays
// empty and can be compared with "".
std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

TEST(CommandLineTest, ReadsThePictureOptions) {
    // One number N gives N by three quarters of N, rounded: 128 gives 96, 5 gives 3.75 and so 4, 1
    // gives 0.75 and so 1. A bad value ends the reading where it stands: after "--time-limit 0"
    // the output is still empty, though "--output a.png" follows. What options need of each other
    // is checked after they are read, so "--size 64" without --output still shows 64 x 48.
    const std::vector<PictureCase> cases = {
        {"a picture at the window's size", {"--output", "a.png", "m.3ds"}, Action::Run, "a.png", 640, 480, 20.0, ""},
        {"options after the path", {"m.3ds", "--output", "a.png", "--size", "320x200"}, Action::Run, "a.png", 320, 200,
         20.0, ""},
        {"one number: the largest side of a 4:3 picture", {"--output", "t.png", "--size", "128", "m.3ds"}, Action::Run,
         "t.png", 128, 96, 20.0, ""},
        {"one number, rounded", {"--output", "t.png", "--size", "5", "m.3ds"}, Action::Run, "t.png", 5, 4, 20.0, ""},
        {"the smallest", {"--output", "t.png", "--size", "1", "m.3ds"}, Action::Run, "t.png", 1, 1, 20.0, ""},
        {"the largest", {"--output", "t.png", "--size", "8192x8192", "m.3ds"}, Action::Run, "t.png", 8192, 8192, 20.0,
         ""},
        {"a time limit", {"--time-limit", "2.5", "--output", "a.png", "m.3ds"}, Action::Run, "a.png", 640, 480, 2.5, ""},
        {"a size too large", {"--output", "a.png", "--size", "8193x10", "m.3ds"}, Action::BadValue, "a.png", 640, 480,
         20.0, "dolmira: option '--size' needs WIDTHxHEIGHT or one number, each from 1 to 8192, not '8193x10'"},
        {"a size of 0", {"--output", "a.png", "--size", "0", "m.3ds"}, Action::BadValue, "a.png", 640, 480, 20.0,
         "dolmira: option '--size' needs WIDTHxHEIGHT or one number, each from 1 to 8192, not '0'"},
        {"a size with a sign", {"--output", "a.png", "--size", "-5x5", "m.3ds"}, Action::BadValue, "a.png", 640, 480,
         20.0, "dolmira: option '--size' needs WIDTHxHEIGHT or one number, each from 1 to 8192, not '-5x5'"},
        {"half a size", {"--output", "a.png", "--size", "64x", "m.3ds"}, Action::BadValue, "a.png", 640, 480, 20.0,
         "dolmira: option '--size' needs WIDTHxHEIGHT or one number, each from 1 to 8192, not '64x'"},
        {"a size without its value", {"--output", "a.png", "m.3ds", "--size"}, Action::BadValue, "a.png", 640, 480,
         20.0, "dolmira: option '--size' needs WIDTHxHEIGHT or one number, each from 1 to 8192"},
        {"no time at all", {"--time-limit", "0", "--output", "a.png", "m.3ds"}, Action::BadValue, "", 640, 480, 20.0,
         "dolmira: option '--time-limit' needs a number of seconds above 0, at most 3600, not '0'"},
        {"a time that is no number", {"--time-limit", "nan", "--output", "a.png", "m.3ds"}, Action::BadValue, "", 640,
         480, 20.0, "dolmira: option '--time-limit' needs a number of seconds above 0, at most 3600, not 'nan'"},
        {"--output without its file", {"m.3ds", "--output"}, Action::BadValue, "", 640, 480, 20.0,
         "dolmira: option '--output' needs a file name"},
        {"--output with an empty name", {"--output", "", "m.3ds"}, Action::BadValue, "", 640, 480, 20.0,
         "dolmira: option '--output' needs a file name, not ''"},
        {"--output without a path", {"--output", "a.png"}, Action::BadValue, "a.png", 640, 480, 20.0,
         "dolmira: option '--output' needs a PATH to draw"},
        {"--size without --output", {"--size", "64", "m.3ds"}, Action::BadValue, "", 64, 48, 20.0,
         "dolmira: option '--size' goes with --output FILE"},
        {"help still wins", {"--output", "a.png", "--help"}, Action::Help, "a.png", 640, 480, 20.0, ""},
    };
    for (const PictureCase& c : cases) {
        SCOPED_TRACE(c.what);
        const cli::CommandLine line = read(c.args);
        EXPECT_EQ(line.action, c.action);
        EXPECT_EQ(line.output, c.output);
        EXPECT_EQ(line.width, c.width);
        EXPECT_EQ(line.height, c.height);
        // Compared exactly, with no tolerance: 20.0 and 2.5 both have exact binary values.
        EXPECT_EQ(line.timeLimit, c.timeLimit);
        // Only the first line is fixed here; text after it may change without breaking these rows.
        EXPECT_EQ(firstLine(line.problem), c.problem);
    }
}

TEST(CommandLineTest, ReadsTheUpAxis) {
    using opened::UpAxis;
    struct UpCase {
        const char* what;
        std::vector<const char*> args;
        Action action;
        // Z is the default, so it also stands in rows where the value was refused. The row without
        // a path expects Y: the value was good and already stored when the missing path was found.
        UpAxis up;
        std::string problem;  // its first line
    };
    const std::vector<UpCase> cases = {
        {"+Z up unless told", {"m.3ds"}, Action::Run, UpAxis::Z, ""},
        {"+Y up", {"--up", "y", "m.3ds"}, Action::Run, UpAxis::Y, ""},
        {"+Z up, said", {"m.3ds", "--up", "z"}, Action::Run, UpAxis::Z, ""},
        {"the last one given", {"--up", "y", "--up", "z", "m.3ds"}, Action::Run, UpAxis::Z, ""},
        {"with a picture", {"--output", "a.png", "--up", "y", "m.3ds"}, Action::Run, UpAxis::Y, ""},
        {"an axis it does not know", {"--up", "x", "m.3ds"}, Action::BadValue, UpAxis::Z,
         "dolmira: option '--up' needs z or y, not 'x'"},
        {"upper case", {"--up", "Y", "m.3ds"}, Action::BadValue, UpAxis::Z,
         "dolmira: option '--up' needs z or y, not 'Y'"},
        {"without its value", {"m.3ds", "--up"}, Action::BadValue, UpAxis::Z, "dolmira: option '--up' needs z or y"},
        {"without a path: the classic viewer has no up axis", {"--up", "y"}, Action::BadValue, UpAxis::Y,
         "dolmira: option '--up' goes with a PATH to open"},
    };
    for (const UpCase& c : cases) {
        SCOPED_TRACE(c.what);
        const cli::CommandLine line = read(c.args);
        EXPECT_EQ(line.action, c.action);
        EXPECT_EQ(line.up, c.up);
        EXPECT_EQ(firstLine(line.problem), c.problem);
    }
    EXPECT_NE(cli::usage().find("--up z|y"), std::string::npos);
}

TEST(CommandLineTest, HandsThePictureOverWithThePathsAfterTheOptions) {
    // The lone 256 becomes 256 x 192. The path "-odd.3ds" starts with a dash, so it counts as a
    // path only because "--" comes before it.
    const cli::CommandLine given = read({"-display", ":1", "--size", "256", "--time-limit", "7", "--output", "t.png",
                                         "--", "-odd.3ds", "b.3ds"});
    // Stops the test here on failure, as the arguments made from a refused command line would say
    // nothing.
    ASSERT_EQ(given.action, Action::Run);
    // The list has no program name and no "-display :1". The size is written out in full, the axis
    // is named even when it is the default, and "--" stands before the paths so that "-odd.3ds" is
    // not taken for an option when read again.
    EXPECT_EQ(cli::pictureArguments(given), (std::vector<std::string>{"--output", "t.png", "--size", "256x192",
                                                                      "--time-limit", "7", "--up", "z", "--", "-odd.3ds", "b.3ds"}));
    // What the picture program reads back is what was given.
    std::vector<std::string> handed = cli::pictureArguments(given);
    // Holds pointers into the strings of handed, which must stay alive and unchanged until read
    // has returned.
    std::vector<const char*> args;
    for (const std::string& a : handed) args.push_back(a.c_str());
    const cli::CommandLine back = read(args);
    EXPECT_EQ(back.action, Action::Run);
    EXPECT_EQ(back.output, "t.png");
    EXPECT_EQ(back.paths, given.paths);
    EXPECT_EQ(back.width, 256);
    EXPECT_EQ(back.height, 192);
    EXPECT_EQ(back.timeLimit, 7.0);
    EXPECT_EQ(back.up, opened::UpAxis::Z);
    // The up axis goes over too.
    const cli::CommandLine turned = read({"--up", "y", "--output", "t.png", "m.3ds"});
    std::vector<std::string> turnedArgs = cli::pictureArguments(turned);
    // Drops the pointers into handed before the list is filled from turnedArgs; otherwise both
    // command lines would be read as one.
    args.clear();
    for (const std::string& a : turnedArgs) args.push_back(a.c_str());
    EXPECT_EQ(read(args).up, opened::UpAxis::Y);
}

}  // namespace
