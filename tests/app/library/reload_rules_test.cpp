// What the watch on data/'s models and maps decides from a sequence of looks,
// each a list of (name, time, size), on a clock the test moves: no GL, no
// files (the length a model file states is given by the test too).
#include "app/library/reload_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/model/model_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using Kind = ReloadRules::Action::Kind;
using Action = ReloadRules::Action;

// One directory entry as a test row. The first three fields and isDirectory go into the listing;
// stated reaches the watch only when it asks for the length.
struct File {
    std::string name;
    std::int64_t time;
    std::uint64_t size;
    // Empty means the file gives no usable length, as with maps and junk, so the watch cannot tell
    // from its size whether it is whole.
    std::optional<std::uint64_t> stated = std::nullopt;  // what the model file's first chunk says
    bool isDirectory = false;
};

// One look: the files at that moment, seconds after the start, and what the
// watch must decide.
struct Look {
    // Looks may skip seconds, so a row can tell time passed from the number of looks.
    int second;
    std::vector<File> files;
    std::vector<Action> expected;
};

// The files in atStart are the baseline and cause no action themselves. The looks run in order on
// one watch, so what each expects depends on those before it.
struct Case {
    const char* what;
    std::vector<File> atStart;
    std::vector<Look> looks;
};

// Leaves out stated, since a directory listing does not carry it.
std::vector<platform::StampedEntry> entries(const std::vector<File>& files) {
    std::vector<platform::StampedEntry> list;
    for (const File& f : files) list.push_back({f.name, {f.time, f.size}, f.isDirectory});
    return list;
}

// Load is for a model the watch does not hold yet, Reload for a changed one it holds, Drop for a
// held one that is gone. A map has only MapChanged, whether new or changed, and its removal gives
// no action. Wait repeats at each look until the file is taken.
Action load(const char* name) { return {Kind::Load, name}; }
Action reload(const char* name) { return {Kind::Reload, name}; }
Action drop(const char* name) { return {Kind::Drop, name}; }
Action wait(const char* name) { return {Kind::Wait, name}; }
Action map(const char* name) { return {Kind::MapChanged, name}; }

// 500 bytes of a stated 500: whole, so it never has to wait.
const File house{"house.3ds", 100, 500, 500};
const File house2{"house.3ds", 200, 800, 800};
const File brick{"brick.bmp", 100, 3000};
// Same size as brick, so only the time gives the change away.
const File brick2{"brick.bmp", 200, 3000};

// A changed model at least as long as it states is taken at once. One shorter than it states must
// hold still for three seconds, counted from the look that first saw its latest version: in the
// growing file, time 170 is first seen at second 5, still waits at 7 and is taken at 8. Maps, and
// models without a usable length, are taken when the next look finds them unchanged: the 14 byte
// file seen at second 2 is taken at 3. Any further change starts the wait again.
const std::vector<Case> kCases = {
    {"nothing changes: nothing to do", {house, brick}, {{1, {house, brick}, {}}, {2, {house, brick}, {}}}},
    {"a complete new version is reloaded at the first look that sees it",
     {house},
     {{1, {house2}, {reload("house.3ds")}}, {2, {house2}, {}}}},
    {"only the time changed", {house}, {{1, {{"house.3ds", 101, 500, 500}}, {reload("house.3ds")}}}},
    {"only the size changed", {house}, {{1, {{"house.3ds", 100, 600, 600}}, {reload("house.3ds")}}}},
    {"a file longer than it states is whole", {house}, {{1, {{"house.3ds", 150, 900, 800}}, {reload("house.3ds")}}}},
    {"a new model file is loaded", {}, {{1, {house}, {load("house.3ds")}}, {2, {house}, {}}}},
    {"a removed model is dropped once, and loaded again when it comes back",
     {house},
     {{1, {}, {drop("house.3ds")}}, {2, {}, {}}, {3, {house}, {load("house.3ds")}}}},
    {"written in two halves: waits for the rest, then loads once",
     {house},
     {{1, {{"house.3ds", 150, 400, 800}}, {wait("house.3ds")}},
      {2, {{"house.3ds", 151, 800, 800}}, {reload("house.3ds")}},
      {3, {{"house.3ds", 151, 800, 800}}, {}}}},
    {"a file that stays cut is taken once it held still for a few seconds",
     {house},
     {{1, {{"house.3ds", 150, 400, 800}}, {wait("house.3ds")}},
      {2, {{"house.3ds", 150, 400, 800}}, {wait("house.3ds")}},
      {3, {{"house.3ds", 150, 400, 800}}, {wait("house.3ds")}},
      {4, {{"house.3ds", 150, 400, 800}}, {reload("house.3ds")}},
      {5, {{"house.3ds", 150, 400, 800}}, {}}}},
    {"a cut file that keeps growing waits from its latest version",
     {house},
     {{1, {{"house.3ds", 150, 200, 800}}, {wait("house.3ds")}},
      {3, {{"house.3ds", 160, 400, 800}}, {wait("house.3ds")}},
      {5, {{"house.3ds", 170, 600, 800}}, {wait("house.3ds")}},
      {7, {{"house.3ds", 170, 600, 800}}, {wait("house.3ds")}},
      {8, {{"house.3ds", 170, 600, 800}}, {reload("house.3ds")}}}},
    {"a new file written in two halves", {}, {{1, {{"tree.3ds", 1, 10, 20}}, {wait("tree.3ds")}},
                                              {2, {{"tree.3ds", 2, 20, 20}}, {load("tree.3ds")}}}},
    {"no usable first chunk (junk, empty): taken once it held still for two looks",
     {house},
     {{1, {{"house.3ds", 150, 0}}, {wait("house.3ds")}},
      {2, {{"house.3ds", 160, 14}}, {wait("house.3ds")}},
      {3, {{"house.3ds", 160, 14}}, {reload("house.3ds")}},
      {4, {{"house.3ds", 160, 14}}, {}},
      {5, {house2}, {reload("house.3ds")}}}},
    {"a stated length shorter than a chunk header tells nothing",
     {house},
     {{1, {{"house.3ds", 150, 4, 2}}, {wait("house.3ds")}}, {2, {{"house.3ds", 150, 4, 2}}, {reload("house.3ds")}}}},
    {"a map is taken once it held still for two looks",
     {house, brick},
     {{1, {house, brick2}, {wait("brick.bmp")}}, {2, {house, brick2}, {map("brick.bmp")}}, {3, {house, brick2}, {}}}},
    {"a map still being written waits",
     {brick},
     {{1, {{"brick.bmp", 150, 1000}}, {wait("brick.bmp")}},
      {2, {{"brick.bmp", 151, 2000}}, {wait("brick.bmp")}},
      {3, {{"brick.bmp", 151, 2000}}, {map("brick.bmp")}}}},
    {"a new map is a changed map", {}, {{1, {brick}, {wait("brick.bmp")}}, {2, {brick}, {map("brick.bmp")}}}},
    {"a removed map needs nothing; back, it is a change",
     {brick},
     {{1, {}, {}}, {2, {brick}, {wait("brick.bmp")}}, {3, {brick}, {map("brick.bmp")}}}},
    {"models come before maps", {house, brick},
     {{1, {brick2, house}, {wait("brick.bmp")}}, {2, {brick2, house2}, {reload("house.3ds"), map("brick.bmp")}}}},
    {"a folder is no model: a model replaced by a folder is dropped, a new folder is nothing",
     {house},
     {{1, {{"house.3ds", 1, 0, std::nullopt, true}, {"dir.3ds", 1, 0, std::nullopt, true}}, {drop("house.3ds")}},
      {2, {{"house.3ds", 1, 0, std::nullopt, true}}, {}}}},
    {"a folder at start-up is nothing", {{"dir.3ds", 1, 0, std::nullopt, true}},
     {{1, {{"dir.3ds", 1, 0, std::nullopt, true}}, {}}}},
    {"a new file removed before it was taken is forgotten",
     {},
     {{1, {{"tree.3ds", 1, 10, 20}}, {wait("tree.3ds")}}, {2, {}, {}}, {3, {}, {}}}},
    {"names differ by case: two files", {house},
     {{1, {house, {"HOUSE.3DS", 1, 500, 500}}, {load("HOUSE.3DS")}}}},
};

TEST(ReloadRulesTest, DecidesFromLooks) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        ReloadRules watch;
        watch.start(entries(c.atStart));
        // The clock's epoch serves as second 0; the test never reads the real time, so nothing
        // here has to sleep.
        const ReloadRules::Clock::time_point start{};
        for (const Look& look : c.looks) {
            SCOPED_TRACE("look at second " + std::to_string(look.second));
            std::map<std::string, std::optional<std::uint64_t>> stated;
            for (const File& f : look.files) stated[f.name] = f.stated;
            std::vector<std::string> asked;
            // Records each name the watch asks about, for the check below. at() throws for a name
            // that is not in this look, so asking for the length of a removed file fails the test.
            const auto statedLength = [&](const std::string& name) {
                asked.push_back(name);
                return stated.at(name);
            };
            // The vectors are compared in order, which is how the row with brick2 listed before
            // house2 proves that the model's action still comes first.
            EXPECT_EQ(watch.look(entries(look.files), start + look.second * 1s, statedLength), look.expected);
            // waiting() must be true exactly when this look gave a Wait. A file removed while it
            // was waiting must therefore clear it, as in the tree.3ds row.
            const bool waits = std::any_of(look.expected.begin(), look.expected.end(),
                                           [](const Action& a) { return a.kind == Kind::Wait; });
            EXPECT_EQ(watch.waiting(), waits);
            // Only model files that changed are opened.
            for (const std::string& name : asked) {
                EXPECT_TRUE(ReloadRules::isModelName(name)) << name;
                bool changed = false;
                // Any action counts as a change, Wait included. Where a look expects no action,
                // the watch must not have asked for a length at all.
                for (const Action& a : look.expected) changed = changed || a.name == name;
                EXPECT_TRUE(changed) << name << " was opened without a change";
            }
        }
    }
}

// Several files dropped in one look: each once, in some order.
TEST(ReloadRulesTest, DropsEveryRemovedModel) {
    ReloadRules watch;
    watch.start(entries({{"a.3ds", 1, 1, 1}, {"b.3ds", 1, 1, 1}, {"c.bmp", 1, 1}}));
    // An empty listing means everything is gone. The map c.bmp was in the baseline too, but must
    // not appear among the actions.
    auto actions = watch.look({}, ReloadRules::Clock::time_point{} + 1s, [](const std::string&) { return 1; });
    // Sorting by name lets the comparison ignore the order of the drops while still catching a
    // missing or doubled one.
    std::sort(actions.begin(), actions.end(), [](const Action& x, const Action& y) { return x.name < y.name; });
    EXPECT_EQ(actions, (std::vector<Action>{drop("a.3ds"), drop("b.3ds")}));
}

TEST(ReloadRulesTest, StatedLengthReadsTheFirstChunk) {
    TempDir dir;
    const writers::Bytes model = modelFile([](ByteWriter& w) { material(w, "paint"); });
    // A 3DS chunk starts with a two byte id and a four byte length, so six bytes are the least
    // that can state a length. The row using them expects the full model's size, which shows that
    // the answer comes from the header and not from the file's actual length.
    const writers::Bytes header(model.begin(), model.begin() + 6);
    struct Row {
        const char* what;
        writers::Bytes bytes;
        std::optional<std::uint64_t> stated;
    };
    // The junk row has seven bytes, enough for a header, so it is its id that rules it out. The
    // largest length must come back as 4294967295, not as a negative number or as no length.
    const std::vector<Row> rows = {
        {"a whole model", model, model.size()},
        {"its first six bytes", header, model.size()},
        {"five bytes", writers::Bytes(model.begin(), model.begin() + 5), std::nullopt},
        {"empty", {}, std::nullopt},
        {"not a 3DS file", {'X', 'X', 1, 0, 0, 0, 0}, std::nullopt},
        {"the largest length", {0x4D, 0x4D, 0xFF, 0xFF, 0xFF, 0xFF}, 0xFFFFFFFFu},
    };
    for (const Row& row : rows) {
        const std::string path = dir.write("m.3ds", row.bytes);
        EXPECT_EQ(statedModelLength(path), row.stated) << row.what;
    }
    EXPECT_EQ(statedModelLength((dir.path() / "missing.3ds").string()), std::nullopt);
    // On POSIX a folder can be opened for reading although its bytes cannot be read, so this
    // differs from the missing file above; both must give no length.
    std::filesystem::create_directories(dir.path() / "folder.3ds");
    EXPECT_EQ(statedModelLength((dir.path() / "folder.3ds").string()), std::nullopt);
}

// Files opened by path: their own pace (a model left shorter than it states
// taken a look later, not seconds), models told by the caller's rule rather
// than by their ending, and versions noted as taken that need nothing.
TEST(ReloadRulesTest, FollowsAPaceAndARuleForModelsOfItsOwn) {
    // rfind with position 0 can only match at the start, so this asks whether the name begins with
    // "model". The names used here have no ending to go by.
    ReloadRules watch(ReloadRules::kOpenedFiles, [](const std::string& name) { return name.rfind("model", 0) == 0; });
    watch.start(entries({{"model a", 1, 10}}));
    // Adds map b to what the watch knows after start. Without it the first look would see a new
    // map and answer with a Wait instead of nothing.
    watch.taken(entries({{"map b", 1, 5}}));
    // Counts in the pace's own interval, so the test holds whatever lookEvery is.
    const auto look = [](int n) { return ReloadRules::Clock::time_point{} + n * ReloadRules::kOpenedFiles.lookEvery; };
    // Every model states 20 bytes. At the first look model a has only 10 and is short too, but it
    // is unchanged since start, so nothing is due.
    const auto stated = [](const std::string&) { return std::optional<std::uint64_t>(20); };
    EXPECT_EQ(watch.look(entries({{"model a", 1, 10}, {"map b", 1, 5}}), look(1), stated), std::vector<Action>{});
    const std::vector<File> cut = {{"model a", 2, 12}, {"map b", 2, 6}};
    EXPECT_EQ(watch.look(entries(cut), look(2), stated), (std::vector<Action>{wait("model a"), wait("map b")}));
    // One interval after the Wait, the unchanged 12 of 20 bytes are taken, together with the map.
    // Under the default pace a cut model would still be waiting at its second look.
    EXPECT_EQ(watch.look(entries(cut), look(3), stated), (std::vector<Action>{reload("model a"), map("map b")}));
}

}  // namespace
