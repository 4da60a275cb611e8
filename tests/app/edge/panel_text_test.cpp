// What the help panel and the status line say, the frame rate they show and
// where their boxes go: text and numbers, no window and no GL context.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <numbers>
#include <string>
#include <vector>

#include "app/edge/panel_text.h"
#include "app/layout/scene_file_reader.h"

namespace {

bool startsWith(const std::string& line, const std::string& start) { return line.rfind(start, 0) == 0; }

TEST(HelpLines, NameEveryControlAndFitA640PixelWindow) {
    const std::vector<std::string> lines = helpLines("");
    for (const std::string& line : lines) EXPECT_LE(line.size(), kWidestLine) << line;
    // Each key at the start of its own line, as the panel lines them up.
    for (const std::string key : {"W / S ", "A / D ", "arrows ", "F2 ", "F12 ", "space ", "Esc or k "}) {
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return startsWith(l, key); }),
                  1)
            << key;
    }
    EXPECT_NE(lines.front().find("F1"), std::string::npos);
    // The joystick in one line, its buttons after it.
    EXPECT_NE(lines[1].find("joystick"), std::string::npos);
    EXPECT_NE(lines[3].find("left button"), std::string::npos);
    EXPECT_NE(lines[4].find("right button"), std::string::npos);
}

TEST(HelpLines, NameTheUpKeyOnlyWhereTheModelsTurn) {
    const std::vector<std::string> plain = helpLines("a.3ds (solid)");
    const std::vector<std::string> turnable = helpLines("a.3ds (solid)", true);
    const auto uLines = [](const std::vector<std::string>& lines) {
        return std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return startsWith(l, "u "); });
    };
    EXPECT_EQ(uLines(plain), 0);
    ASSERT_EQ(uLines(turnable), 1);
    // The other lines as they are, the key among the keys.
    std::vector<std::string> without = turnable;
    const auto u = std::find_if(without.begin(), without.end(), [](const std::string& l) { return startsWith(l, "u "); });
    EXPECT_TRUE(startsWith(*(u + 1), "space "));
    without.erase(u);
    EXPECT_EQ(without, plain);
    for (const std::string& line : turnable) EXPECT_LE(line.size(), kWidestLine) << line;
}

TEST(HelpLines, SayWhatIsOpenKeepingTheEndOfALongPath) {
    struct Case {
        std::string open, last;
    };
    const std::string deep = "/home/someone/a/very/long/folder/name/that/goes/on/and/on/data/scene.txt (solid)";
    const Case cases[] = {
        {"", "open: the built-in scene"},
        {"data/scene.txt", "open: data/scene.txt"},
        {"data\\scene.txt (solid)", "open: data\\scene.txt (solid)"},
        {deep, "open: ..." + deep.substr(deep.size() - (kWidestLine - 9))},
    };
    for (const Case& c : cases) {
        const std::string last = helpLines(c.open).back();
        EXPECT_EQ(last, c.last);
        EXPECT_LE(last.size(), kWidestLine);
    }
}

TEST(StatusLines, ShowTheEyeAsAnEyeLineTakesItAndWhatIsDrawn) {
    struct Case {
        const char* name;
        StatusFacts facts;
        std::vector<std::string> lines;
    };
    // The built-in start: (10, 10), yaw -0.5, looking 30 down at 100.
    StatusFacts start;
    start.framesPerSecond = 24.96;
    start.eyeX = 10.0, start.eyeZ = 10.0, start.eyeHeight = 3.0, start.yaw = -0.5, start.targetHeight = -30.0;
    start.models = 30, start.triangles = 48210;
    StatusFacts untimed = start;
    untimed.framesPerSecond.reset();
    StatusFacts solid = start;
    solid.eyeX = -123.456, solid.eyeZ = 0.004, solid.eyeHeight = 8.2, solid.yaw = std::numbers::pi;
    solid.targetHeight = 0.0, solid.solid = true, solid.models = 1, solid.triangles = 2;
    StatusFacts wound = start;  // turned many times over, both ways
    wound.yaw = -0.5 + 6 * std::numbers::pi;
    StatusFacts almostRound = start;  // a turn that would round to 360.0
    almostRound.yaw = std::numbers::pi - 0.0001;
    StatusFacts turnable = solid;  // models opened by path: the axis that is up
    turnable.up = "+Y";
    const Case cases[] = {
        {"start", start,
         {"eye 10.00 10.00 208.6   height 3.00   pitch -16.7", "25.0 fps   30 models   48210 triangles   solid off"}},
        {"untimed", untimed,
         {"eye 10.00 10.00 208.6   height 3.00   pitch -16.7", "-- fps   30 models   48210 triangles   solid off"}},
        {"solid", solid,
         {"eye -123.46 0.00 0.0   height 8.20   pitch 0.0", "25.0 fps   1 models   2 triangles   solid on"}},
        {"wound", wound,
         {"eye 10.00 10.00 208.6   height 3.00   pitch -16.7", "25.0 fps   30 models   48210 triangles   solid off"}},
        {"almost round", almostRound,
         {"eye 10.00 10.00 0.0   height 3.00   pitch -16.7", "25.0 fps   30 models   48210 triangles   solid off"}},
        {"turnable", turnable,
         {"eye -123.46 0.00 0.0   height 8.20   pitch 0.0", "25.0 fps   1 models   2 triangles   solid on   up +Y"}},
    };
    for (const Case& c : cases) EXPECT_EQ(statusLines(c.facts), c.lines) << c.name;
}

TEST(StatusLines, TheEyeShownIsAnEyeLineThatPutsTheEyeBack) {
    // The first line's first four words, copied into a scene file, are an
    // `eye` line the reader takes without a complaint, and it starts the eye
    // where it was, looking the way it looked (to the hundredth and the
    // tenth of a degree they are shown with).
    for (const double yaw : {-0.5, 0.0, 1.0, 3.0, -2.9, 10.0}) {
        StatusFacts facts;
        facts.eyeX = -12.345, facts.eyeZ = 67.891, facts.yaw = yaw;
        const std::string line = statusLines(facts).front();
        const std::string eyeLine = line.substr(0, line.find("   "));
        const scenefile::Parsed parsed = scenefile::parse(eyeLine + "\n", "data/scene.txt");
        EXPECT_TRUE(parsed.messages.empty()) << eyeLine;
        ASSERT_TRUE(parsed.scene.eye.given) << eyeLine;
        EXPECT_NEAR(parsed.scene.eye.x, facts.eyeX, 0.005) << eyeLine;
        EXPECT_NEAR(parsed.scene.eye.z, facts.eyeZ, 0.005) << eyeLine;
        const double back = scenefile::yawForTurn(parsed.scene.eye.turn);
        EXPECT_NEAR(std::sin(back), std::sin(yaw), 1e-3) << eyeLine;
        EXPECT_NEAR(std::cos(back), std::cos(yaw), 1e-3) << eyeLine;
    }
}

TEST(FrameRate, AveragesTheFramesOfTheLastSecond) {
    struct Case {
        const char* name;
        std::vector<double> times;
        std::optional<double> rate;
    };
    std::vector<double> steady, slow, burstThenPause, twoRates;
    for (int i = 0; i <= 150; ++i) steady.push_back(100.0 + i * 0.02);  // 50 a second for 3 s
    for (int i = 0; i <= 4; ++i) slow.push_back(i * 2.0);               // one every 2 s
    for (int i = 0; i <= 10; ++i) burstThenPause.push_back(i * 0.1);   // 10 a second, then 1.5 s of nothing
    burstThenPause.push_back(2.5);
    for (int i = 0; i <= 100; ++i) twoRates.push_back(i * 0.01);       // 100 a second, then 20 a second
    for (int i = 1; i <= 40; ++i) twoRates.push_back(1.0 + i * 0.05);
    const Case cases[] = {
        {"none", {}, std::nullopt},
        {"one", {5.0}, std::nullopt},
        {"two at once", {5.0, 5.0}, std::nullopt},
        {"steady", steady, 50.0},
        {"slow", slow, 0.5},
        {"burst then pause", burstThenPause, 1.0 / 1.5},
        {"the last second only", twoRates, 20.0},
    };
    for (const Case& c : cases) {
        FrameRate rate;
        for (const double t : c.times) rate.frame(t);
        ASSERT_EQ(rate.perSecond().has_value(), c.rate.has_value()) << c.name;
        if (c.rate) {
            EXPECT_NEAR(*rate.perSecond(), *c.rate, 1e-9) << c.name;
        }
    }
    FrameRate cleared;
    for (const double t : steady) cleared.frame(t);
    cleared.clear();
    cleared.frame(200.0);
    EXPECT_FALSE(cleared.perSecond().has_value());
}

TEST(TextBox, TheHelpAndTheStatusFitTheSmallestWindowApart) {
    for (const int height : {480, 1080}) {
        SCOPED_TRACE(height);
        const TextBox help = textBoxFor(helpLines("data/scene.txt (solid)"), Corner::TopLeft, height);
        const TextBox status = textBoxFor(statusLines(StatusFacts{}), Corner::BottomLeft, height);
        for (const TextBox& box : {help, status}) {
            EXPECT_GE(box.x, 0);
            EXPECT_GE(box.y, 0);
            EXPECT_LE(box.x + box.width, 640);
            EXPECT_LE(box.y + box.height, height);
        }
        EXPECT_EQ(help.y + help.height, height - kBoxMargin);  // at the top
        EXPECT_EQ(status.y, kBoxMargin);                         // at the bottom
        EXPECT_LT(status.y + status.height, help.y);             // apart
    }
}

}  // namespace
