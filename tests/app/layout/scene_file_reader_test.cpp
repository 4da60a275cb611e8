// The scene file's statements and every kind of line it refuses, as one table
// of cases checking the exact console lines; then what editors write, the
// message cap, locales and hostile text.
#include "app/layout/scene_file_reader.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

// The expected messages below repeat this path word for word, some through line1 and others as
// plain literals, so changing it means changing those literals too.
const std::string kPath = "data/scene.txt";

// Stands in for a look into the data folder: every name counts as present except this one. Both
// spellings are listed, so the answer is the same whether the parser asks with or without the
// ending.
bool knownModel(const std::string& name) { return name != "nothing" && name != "nothing.3ds"; }

scenefile::Parsed parse(const std::string& text) { return scenefile::parse(text, kPath, knownModel); }

std::string line1(const std::string& why) { return "[SCENE] ERROR: 'data/scene.txt' line 1: " + why; }

struct RefusedLine {
    // A C string ends at its first NUL, so a row cannot hold a line with one inside;
    // HostileTextEndsInMessages builds that case with an explicit length.
    const char* text;
    std::string message;
};

class Refused : public testing::TestWithParam<RefusedLine> {};

// Runs once per row of the table. The defaults are checked after each row, whatever its statement,
// so a line that is refused late but already half stored would show.
TEST_P(Refused, IsSkippedWithItsReason) {
    const scenefile::Parsed parsed = parse(GetParam().text);
    // Comparing the whole list also proves that a refused line gives exactly one message, not one
    // per bad word.
    EXPECT_EQ(parsed.messages, std::vector<std::string>{GetParam().message});
    // Nothing of a refused line applies.
    EXPECT_TRUE(parsed.scene.placements.empty());
    EXPECT_EQ(parsed.scene.walkRadius, layout::kWalkRadius);
    EXPECT_TRUE(parsed.scene.keepOuts.empty());
    EXPECT_FALSE(parsed.scene.eye.given);
    // Names are stored as written, so a half-applied 'car sam 0 0 0 -1' would leave 'sam' here
    // instead of the default 'sam.3ds', and -1 as the stop radius.
    EXPECT_EQ(parsed.scene.car.model, "sam.3ds");
    EXPECT_EQ(parsed.scene.car.stop, 120.0f);
    EXPECT_FALSE(parsed.scene.solid.has_value());
}

// 1e39 fits a double but not a float, whose largest value is about 3.4e38, while 1e400 fits
// neither; both get the same message. For solid, 1e6 is a usable float but above the limit, so its
// message names that limit. '-0' is not less than 0, so it passes as not negative and is refused
// for not being above 0. The question marks are separate literals because two of them followed by
// a quote form a trigraph.
INSTANTIATE_TEST_SUITE_P(
    SceneFile, Refused,
    testing::Values(
        RefusedLine{"plce land 0 0 0", line1("unknown statement 'plce'")},
        RefusedLine{"PLACE land 0 0 0", line1("unknown statement 'PLACE'")},
        RefusedLine{"place land 0 0", line1("missing value: place MODEL X Y Z [TURN]")},
        RefusedLine{"place", line1("missing value: place MODEL X Y Z [TURN]")},
        RefusedLine{"place land 0 0 0 90 7", line1("extra value '7': place MODEL X Y Z [TURN]")},
        RefusedLine{"place land 0 O 0", line1("'O' is not a number")},
        RefusedLine{"place land 0 1,5 0", line1("'1,5' is not a number")},
        RefusedLine{"place land 0 0 0 90deg", line1("'90deg' is not a number")},
        RefusedLine{"place land 0x10 0 0", line1("'0x10' is not a number")},
        RefusedLine{"place land 0 0 nan", line1("'nan' is not a finite number")},
        RefusedLine{"place land 0 0 -inf", line1("'-inf' is not a finite number")},
        RefusedLine{"place land 0 0 Infinity", line1("'Infinity' is not a finite number")},
        RefusedLine{"place land 1e39 0 0", line1("'1e39' is out of range")},
        RefusedLine{"place land 1e400 0 0", line1("'1e400' is out of range")},
        RefusedLine{"walk", line1("missing value: walk RADIUS")},
        RefusedLine{"walk 150 200", line1("extra value '200': walk RADIUS")},
        RefusedLine{"walk -5", line1("negative radius '-5'")},
        RefusedLine{"walk many", line1("'many' is not a number")},
        RefusedLine{"keep-out 1 2 3", line1("missing value: keep-out X1 Z1 X2 Z2")},
        RefusedLine{"keep-out 1 2 3 4 5", line1("extra value '5': keep-out X1 Z1 X2 Z2")},
        RefusedLine{"keepout 1 2 3 4", line1("unknown statement 'keepout'")},
        RefusedLine{"eye 1 2", line1("missing value: eye X Z TURN")},
        RefusedLine{"eye 1 2 3 4", line1("extra value '4': eye X Z TURN")},
        RefusedLine{"car sam 0 0 0", line1("missing value: car MODEL X Z TURN STOP")},
        RefusedLine{"car sam 0 0 0 -1", line1("negative radius '-1'")},
        RefusedLine{"car sam 0 0 0 120 1", line1("extra value '1': car MODEL X Z TURN STOP")},
        RefusedLine{"solid 3 1 0.75 2", line1("extra value '2': solid [EYE [STEP [RADIUS]]]")},
        RefusedLine{"solid -3", line1("negative eye height '-3'")},
        RefusedLine{"solid 3 -1", line1("negative step '-1'")},
        RefusedLine{"solid 3 1 -0.5", line1("negative radius '-0.5'")},
        RefusedLine{"solid 0", line1("eye height '0' must be above 0")},
        RefusedLine{"solid -0 1", line1("eye height '-0' must be above 0")},
        RefusedLine{"solid nan", line1("'nan' is not a finite number")},
        RefusedLine{"solid 3 inf", line1("'inf' is not a finite number")},
        RefusedLine{"solid 3 1 1e39", line1("'1e39' is out of range")},
        RefusedLine{"solid 3 1e6", line1("'1e6' is out of range: at most 100000")},
        RefusedLine{"solid 100000.5", line1("'100000.5' is out of range: at most 100000")},
        RefusedLine{"solid three", line1("'three' is not a number")},
        RefusedLine{"Solid", line1("unknown statement 'Solid'")},
        // A word of binary bytes, and one too long to show whole.
        RefusedLine{"\x01\xff\x7f", line1("unknown statement '?" "?" "?'")},
        RefusedLine{"walk 1234567890123456789012345678901234567890x",
                    line1("'1234567890123456789012345678901234567890...' is not a number")}));

TEST(SceneFile, TakesEachStatement) {
    const scenefile::Parsed parsed = parse(
        "place land 0 1 0\n"
        "place droga_prosta.3ds -7.5 -5 24 90\n"
        "walk 200.5\n"
        "keep-out 10 -20 -10 20\n"
        "keep-out 0 0 1 1\n"
        "eye 3 -4 45\n"
        "car SAM.3DS 5 6 -30 80\n");
    EXPECT_TRUE(parsed.messages.empty());
    const scenefile::Scene& s = parsed.scene;
    ASSERT_EQ(s.placements.size(), 2u);
    // The name stays as the file spells it: no '.3ds' is added here and, as the car's 'SAM.3DS'
    // shows, no letter case is changed.
    EXPECT_EQ(s.placements[0].model, "land");
    EXPECT_EQ(s.placements[0].y, 1.0f);
    // The line gives no TURN, so this is the default for the optional fourth number.
    EXPECT_EQ(s.placements[0].turn, 0.0f);
    EXPECT_EQ(s.placements[0].line, 1);
    EXPECT_EQ(s.placements[1].model, "droga_prosta.3ds");
    EXPECT_EQ(s.placements[1].x, -7.5f);
    EXPECT_EQ(s.placements[1].y, -5.0f);
    EXPECT_EQ(s.placements[1].z, 24.0f);
    EXPECT_EQ(s.placements[1].turn, 90.0f);
    EXPECT_EQ(s.placements[1].line, 2);
    EXPECT_EQ(s.walkRadius, 200.5);
    // Keep-outs add up like placements, whereas a later walk, eye, car or solid line replaces the
    // earlier one.
    ASSERT_EQ(s.keepOuts.size(), 2u);
    // The corners are kept in the order given: x1 stays 10 although x2 is -10. Code that uses the
    // rectangle cannot take x1 as the smaller one.
    EXPECT_EQ(s.keepOuts[0].x1, 10.0);
    EXPECT_EQ(s.keepOuts[0].z2, 20.0);
    EXPECT_TRUE(s.eye.given);
    EXPECT_EQ(s.eye.x, 3.0);
    EXPECT_EQ(s.eye.z, -4.0);
    EXPECT_EQ(s.eye.turn, 45.0);
    EXPECT_EQ(s.eye.line, 6);
    EXPECT_EQ(s.car.model, "SAM.3DS");
    EXPECT_EQ(s.car.x, 5.0f);
    EXPECT_EQ(s.car.z, 6.0f);
    EXPECT_EQ(s.car.turn, -30.0f);
    EXPECT_EQ(s.car.stop, 80.0f);
    // The count is of place lines only; the car is a model too but is not among the 2.
    EXPECT_EQ(scenefile::loadedLine(kPath, s), "[SCENE] Layout 'data/scene.txt' loaded (2 models placed)");
}

TEST(SceneFile, AnEmptyFileIsAnEmptySceneWithTheDefaults) {
    // The last text is a lone byte-order mark, which must not be taken for an unknown statement.
    for (const char* text : {"", "\n\n", "# nothing here\n", "\xEF\xBB\xBF"}) {
        const scenefile::Parsed parsed = parse(text);
        EXPECT_TRUE(parsed.messages.empty()) << text;
        EXPECT_TRUE(parsed.scene.placements.empty());
        EXPECT_TRUE(parsed.scene.keepOuts.empty());
        // The defaults are spelled out as numbers here, so a change of a built-in default fails
        // this test and has to be made on purpose.
        EXPECT_EQ(parsed.scene.walkRadius, 150.0);
        EXPECT_FALSE(parsed.scene.eye.given);
        EXPECT_EQ(parsed.scene.car.model, "sam.3ds");
        EXPECT_EQ(parsed.scene.car.x, 0.0f);
        EXPECT_EQ(parsed.scene.car.z, -40.0f);
        EXPECT_EQ(parsed.scene.car.turn, 0.0f);
        EXPECT_EQ(parsed.scene.car.stop, 120.0f);
        EXPECT_FALSE(parsed.scene.solid.has_value());
    }
}

TEST(SceneFile, SolidTakesUpToThreeValuesAndDefaultsTheRest) {
    struct Case {
        const char* text;
        double eye, step, radius;
    };
    using scenefile::kSolidEyeHeight, scenefile::kSolidStep, scenefile::kSolidRadius;
    for (const Case& c : {
             // The bare word still switches the solid world on: the optional holds a value made of
             // three defaults, unlike a file without the line, where it is empty.
             Case{"solid", kSolidEyeHeight, kSolidStep, kSolidRadius},
             Case{"solid 1.7", 1.7, kSolidStep, kSolidRadius},
             Case{"solid 1.7 0.3", 1.7, 0.3, kSolidRadius},
             Case{"solid 1.7 0.3 0.25  # a person in metres", 1.7, 0.3, 0.25},
             // A step or a radius of 0, and the largest values taken.
             Case{"solid 3 0 0", 3.0, 0.0, 0.0},
             Case{"solid 100000 100000 1e5", 1e5, 1e5, 1e5},
         }) {
        const scenefile::Parsed parsed = parse(std::string("# solid world\n") + c.text + "\n");
        EXPECT_TRUE(parsed.messages.empty()) << c.text;
        ASSERT_TRUE(parsed.scene.solid.has_value()) << c.text;
        // Exact equality holds only if the value is kept as a double: 1.7 rounded to a float would
        // differ from the literal 1.7.
        EXPECT_EQ(parsed.scene.solid->eye, c.eye) << c.text;
        EXPECT_EQ(parsed.scene.solid->step, c.step) << c.text;
        EXPECT_EQ(parsed.scene.solid->radius, c.radius) << c.text;
        EXPECT_EQ(parsed.scene.solid->line, 2) << c.text;
    }
}

TEST(SceneFile, TakesWhatEditorsWrite) {
    // A byte-order mark, CR LF, tabs, trailing blanks, comments after values,
    // a plus sign and a last line without a line end.
    const scenefile::Parsed parsed = parse(
        "\xEF\xBB\xBFplace land 0 1 0\r\n"
        "\r\n"
        "  # a comment\r\n"
        "\tplace\tsam\t+2\t.5\t-3.\t  \r\n"
        "walk 99# right after a value\r\n"
        "place land 1e2 -0 2.5E1");
    // The streamed text is evaluated only when the check fails, and then the list has a first
    // entry, so front() is not called on an empty vector.
    EXPECT_TRUE(parsed.messages.empty()) << parsed.messages.front();
    ASSERT_EQ(parsed.scene.placements.size(), 3u);
    EXPECT_EQ(parsed.scene.placements[1].model, "sam");
    EXPECT_EQ(parsed.scene.placements[1].x, 2.0f);
    EXPECT_EQ(parsed.scene.placements[1].y, 0.5f);
    EXPECT_EQ(parsed.scene.placements[1].z, -3.0f);
    // Blank and comment lines count: the marked first line is 1, the blank one 2, the comment 3
    // and this one 4. CR LF counts as a single line end.
    EXPECT_EQ(parsed.scene.placements[1].line, 4);
    EXPECT_EQ(parsed.scene.placements[2].x, 100.0f);
    EXPECT_EQ(parsed.scene.placements[2].z, 25.0f);
    EXPECT_EQ(parsed.scene.placements[2].line, 6);
    // The '#' starts a comment even with no blank before it, so the value is '99' and not the word
    // '99#'.
    EXPECT_EQ(parsed.scene.walkRadius, 99.0);
}

TEST(SceneFile, LaterLinesReplaceEarlierOnesAndBadLinesLeaveTheRest) {
    const scenefile::Parsed parsed = parse(
        "walk 100\n"
        "walk -1\n"
        "place land 0 0 0\n"
        "place land zero 0 0\n"
        "car sam 1 2 3 4\n"
        "car sam 5 6 7 8\n"
        "eye 1 1 1\n"
        "eye 2 2 2\n"
        "solid 2 0.5\n"
        "solid 4\n"
        "solid 5 -1\n");
    // Messages come in file order, and a refused line does not stop the reading of those after it.
    EXPECT_EQ(parsed.messages, (std::vector<std::string>{
                                   "[SCENE] ERROR: 'data/scene.txt' line 2: negative radius '-1'",
                                   "[SCENE] ERROR: 'data/scene.txt' line 4: 'zero' is not a number",
                                   "[SCENE] ERROR: 'data/scene.txt' line 11: negative step '-1'",
                               }));
    // The refused 'walk -1' leaves the 100 of the line before it; it does not bring back the
    // default of 150.
    EXPECT_EQ(parsed.scene.walkRadius, 100.0);
    EXPECT_EQ(parsed.scene.placements.size(), 1u);
    EXPECT_EQ(parsed.scene.car.x, 5.0f);
    EXPECT_EQ(parsed.scene.eye.x, 2.0);
    // The line number moves along with the values, so it names the eye line in force, not the
    // first one.
    EXPECT_EQ(parsed.scene.eye.line, 8);
    // A later `solid` line replaces the whole earlier one: its step goes back
    // to the default; a refused one leaves the last good one.
    ASSERT_TRUE(parsed.scene.solid.has_value());
    EXPECT_EQ(parsed.scene.solid->eye, 4.0);
    EXPECT_EQ(parsed.scene.solid->step, scenefile::kSolidStep);
    EXPECT_EQ(parsed.scene.solid->line, 10);
}

TEST(SceneFile, WarnsOfModelsNotInDataAndKeepsTheLine) {
    const scenefile::Parsed parsed = parse(
        "place nothing 0 0 0\n"
        "place land 0 0 0\n"
        "car nothing.3ds 0 0 0 10\n");
    // The message adds the ending when the file leaves it out, but does not double it for
    // 'nothing.3ds'.
    EXPECT_EQ(parsed.messages, (std::vector<std::string>{
                                   "[SCENE] WARNING: 'data/scene.txt' line 1: no model 'nothing.3ds' in data",
                                   "[SCENE] WARNING: 'data/scene.txt' line 3: no model 'nothing.3ds' in data",
                               }));
    // An unknown model is only a warning, so its placement stays in the scene beside the known
    // one. A refused line, in contrast, leaves no placement.
    EXPECT_EQ(parsed.scene.placements.size(), 2u);
    EXPECT_EQ(parsed.scene.car.model, "nothing.3ds");
    EXPECT_EQ(parsed.scene.car.stop, 10.0f);
}

TEST(SceneFile, ShowsTwentyProblemsThenCountsTheRest) {
    std::string text;
    for (int i = 0; i < 30; ++i) text += "junk\n";
    for (int i = 0; i < 5; ++i) text += "place nothing 0 0 0\n";
    const scenefile::Parsed parsed = parse(text);
    // Twenty single messages plus two closing counts, one for errors and one for warnings. The
    // limit of 20 is shared: the 30 junk lines use it up, so 10 errors and all 5 warnings are only
    // counted.
    ASSERT_EQ(parsed.messages.size(), 22u);
    EXPECT_EQ(parsed.messages[0], "[SCENE] ERROR: 'data/scene.txt' line 1: unknown statement 'junk'");
    EXPECT_EQ(parsed.messages[19], "[SCENE] ERROR: 'data/scene.txt' line 20: unknown statement 'junk'");
    EXPECT_EQ(parsed.messages[20], "[SCENE] ERROR: 'data/scene.txt': 10 more lines skipped");
    EXPECT_EQ(parsed.messages[21], "[SCENE] WARNING: 'data/scene.txt': 5 more lines name models not in data");
    // The limit holds for messages alone; the placements behind the uncounted warnings are all
    // kept.
    EXPECT_EQ(parsed.scene.placements.size(), 5u);
}

TEST(SceneFile, HostileTextEndsInMessages) {
    // A 100 000-character line, NUL bytes and binary junk: bounded messages.
    std::string longLine = "place land " + std::string(100000, '7') + " 0 0\n";
    const scenefile::Parsed longParsed = parse(longLine);
    ASSERT_EQ(longParsed.messages.size(), 1u);
    // The number has far more digits than a double can hold, so it is out of range, not malformed.
    // The message shows its first 40 characters, which keeps it short however long the word is.
    EXPECT_EQ(longParsed.messages[0], line1("'" + std::string(40, '7') + "...' is out of range"));

    std::string binary;
    // As 37 is odd, each run of 256 steps gives every byte value once. The text is 16 such runs,
    // so it holds control bytes, high bytes and 16 line feeds that cut it into lines.
    for (int i = 0; i < 4096; ++i) binary += static_cast<char>((i * 37) & 0xFF);
    const scenefile::Parsed binaryParsed = parse(binary);
    // 22 is the most the message limit allows: 20 shown and the two closing counts.
    EXPECT_LE(binaryParsed.messages.size(), 22u);
    for (const std::string& message : binaryParsed.messages) {
        EXPECT_LT(message.size(), 200u);
        // High bytes fail this test whether char is signed or not: they are either negative or
        // above 0x7F.
        for (char c : message) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << message;
    }

    // The length of 8 takes in the NUL and the line feed. Without it the string would end at the
    // NUL and read 'walk 5', a valid line.
    const scenefile::Parsed nul = parse(std::string("walk 5\0\n", 8));
    EXPECT_EQ(nul.messages, std::vector<std::string>{line1("'5?' is not a number")});
}

TEST(SceneFile, ReadsADecimalPointWhateverTheLocale) {
    // German, French and others write 1,5; the file always means 1.5.
    const char* commaLocale = nullptr;
    // Locale names differ between systems, so several are tried; setlocale returns null and
    // changes nothing when one is not installed.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "German_Germany.1252"}) {
        if (std::setlocale(LC_ALL, name) != nullptr) {
            commaLocale = name;
            break;
        }
    }
    if (commaLocale == nullptr) GTEST_SKIP() << "no locale with a decimal comma installed";
    // Makes sure the comma is really in force; otherwise the checks below would pass without
    // testing anything.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    const scenefile::Parsed parsed = parse("place land 1.5 -2.25 0.125 45.5\nwalk 1,5\n");
    // The locale belongs to the whole process, so it is set back before the checks, since a
    // failing ASSERT leaves the test at once and later tests would run with the comma.
    std::setlocale(LC_ALL, "C");
    ASSERT_EQ(parsed.scene.placements.size(), 1u);
    // A reader that followed the locale would stop at the point and not yield 1.5. The four values
    // are exact in binary, so plain equality is fine.
    EXPECT_EQ(parsed.scene.placements[0].x, 1.5f);
    EXPECT_EQ(parsed.scene.placements[0].y, -2.25f);
    EXPECT_EQ(parsed.scene.placements[0].z, 0.125f);
    EXPECT_EQ(parsed.scene.placements[0].turn, 45.5f);
    // The comma form is refused even while the locale would accept it.
    EXPECT_EQ(parsed.messages, std::vector<std::string>{"[SCENE] ERROR: 'data/scene.txt' line 2: '1,5' is not a number"});
}

TEST(SceneFile, TurnsMatchTheCameraAndTheCar) {
    struct Case {
        double turn;
        double lookX, lookZ;  // where the eye looks
    };
    // A turn of 0 looks along +z and 90 along +x. With the camera's formula this makes yaw equal
    // to pi minus the turn, up to whole circles: 0 gives pi, and 90 gives pi/2, where (sin, -cos)
    // is (1, 0).
    for (const Case& c : {Case{0, 0, 1}, Case{90, 1, 0}, Case{180, 0, -1}, Case{-90, -1, 0}}) {
        const double yaw = scenefile::yawForTurn(c.turn);
        // The camera looks along (sin yaw, -cos yaw).
        EXPECT_NEAR(std::sin(yaw), c.lookX, 1e-12) << c.turn;
        EXPECT_NEAR(-std::cos(yaw), c.lookZ, 1e-12) << c.turn;
        // This compares the angle itself, so a round trip that came back a whole circle off would
        // fail although it looks the same way.
        EXPECT_NEAR(scenefile::yawForTurn(scenefile::turnForYaw(yaw)), yaw, 1e-12);
    }
    // The built-in eye's yaw comes back from its turn.
    EXPECT_DOUBLE_EQ(scenefile::yawForTurn(scenefile::turnForYaw(-0.5)), -0.5);
    // The vehicle's heading grows towards -x; a turn towards +x.
    EXPECT_EQ(scenefile::headingForTurn(30.0f), -30.0f);
}

}  // namespace
