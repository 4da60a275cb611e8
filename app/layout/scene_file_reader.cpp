/*
 * Parses scene text into a Scene and a list of console messages. parse cuts the text into lines
 * and feeds them to a Reader, which splits each into words, finds its statement in kStatements,
 * checks the count and range of the values and only then stores them. A bad line costs a message
 * and is skipped, while the rest of the file still counts. The small functions at the end convert
 * turns to the camera's and car's angles and complete model names.
 */
#include "app/layout/scene_file_reader.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>

#include "platform/text.h"

namespace scenefile {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::size_t kShownTokenBytes = 40;  // of a word quoted in a message

// '\r' counts as blank, so lines ending in "\r\n" read like those ending in "\n".
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// The line's words: split at blanks, up to a '#'.
std::vector<std::string_view> words(std::string_view line) {
    // The words are views into the line and last only as long as its text. A '#' also ends a word
    // it touches: "walk 50#far" gives "walk" and "50".
    std::vector<std::string_view> result;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isBlank(line[i])) ++i;
        if (i == line.size() || line[i] == '#') break;
        const std::size_t start = i;
        while (i < line.size() && !isBlank(line[i]) && line[i] != '#') ++i;
        result.push_back(line.substr(start, i - start));
    }
    return result;
}

// A word as a message quotes it: printable ASCII as is, any other byte as
// '?', cut after kShownTokenBytes bytes.
std::string shown(std::string_view word) {
    std::string text;
    for (std::size_t i = 0; i < word.size() && i < kShownTokenBytes; ++i) {
        const auto c = static_cast<unsigned char>(word[i]);
        text += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
    }
    if (word.size() > kShownTokenBytes) text += "...";
    return text;
}

// "'word'" + rest, built by appending: GCC 12 warns falsely on "'" + std::string.
std::string quoted(std::string_view word, std::string_view rest = {}) {
    std::string text(1, '\'');
    text.append(shown(word)).append(1, '\'').append(rest);
    return text;
}

// A line may carry from `required` to `required + optional` values: 4 or 5 for place, 0 to 3 for
// solid.
struct Statement {
    std::string_view keyword;
    std::string_view usage;  // what follows the keyword
    std::size_t required;    // values after the keyword
    std::size_t optional;
};

// No row may allow more than five values without enlarging the array `v` in Reader::line. A new
// keyword also needs its own branch there, as the last else takes whatever is left to be a car.
constexpr Statement kStatements[] = {
    {"place", "MODEL X Y Z [TURN]", 4, 1},
    {"walk", "RADIUS", 1, 0},
    {"keep-out", "X1 Z1 X2 Z2", 4, 0},
    {"eye", "X Z TURN", 3, 0},
    {"car", "MODEL X Z TURN STOP", 5, 0},
    {"solid", "[EYE [STEP [RADIUS]]]", 0, 3},
};

// Reads a number the same way in every locale. Nothing is taken that does
// not fit a float, the precision GL gets it in.
std::optional<std::string> readNumber(std::string_view word, double& value) {
    std::string_view digits = word;
    // std::from_chars takes a leading '-' but not a '+'.
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    const char* end = digits.data() + digits.size();
    const auto [stop, error] = std::from_chars(digits.data(), end, value);
    if (error == std::errc::result_out_of_range) return quoted(word, " is out of range");
    // `stop` short of `end` means trailing characters, as in "12x".
    if (error != std::errc() || stop != end || digits.empty()) return quoted(word, " is not a number");
    // std::from_chars also accepts "inf" and "nan".
    if (!std::isfinite(value)) return quoted(word, " is not a finite number");
    // 1e39 fits a double but not a float, so it is refused here.
    if (std::fabs(value) > std::numeric_limits<float>::max()) return quoted(word, " is out of range");
    return std::nullopt;
}

// Collects the scene and messages of one parse: line() for each line in order, then finish() once,
// which moves both out. It keeps references to the path and the callback, so both must outlive it.
class Reader {
public:
    Reader(const std::string& path, const std::function<bool(const std::string&)>& hasModel)
        : path_(path), hasModel_(hasModel) {}

    // Every check comes before the scene is touched, so a refused line changes nothing. Repeated
    // place and keep-out lines add up; a repeated walk, eye, car or solid replaces the earlier
    // one.
    void line(std::string_view text, int number) {
        const std::vector<std::string_view> w = words(text);
        if (w.empty()) return;
        const Statement* statement = nullptr;
        for (const Statement& s : kStatements) {
            if (w[0] == s.keyword) statement = &s;
        }
        if (statement == nullptr) return error(number, "unknown statement " + quoted(w[0]));
        const std::size_t given = w.size() - 1;
        const std::string usage = std::string(statement->keyword) + " " + std::string(statement->usage);
        if (given < statement->required) return error(number, "missing value: " + usage);
        if (given > statement->required + statement->optional) {
            // The index is that of the first word too many: for a solid line with four values,
            // w[4].
            return error(number, "extra value " + quoted(w[statement->required + statement->optional + 1], ": ") + usage);
        }
        // Every value but a model name is a number.
        const bool named = statement->keyword == "place" || statement->keyword == "car";
        // Values sit one place below their words. With a model name, v[0] stays unused: "place
        // tank 1 2 3" puts X in v[1], Y in v[2] and Z in v[3].
        double v[5] = {};
        for (std::size_t i = named ? 2 : 1; i < w.size(); ++i) {
            if (auto problem = readNumber(w[i], v[i - 1])) return error(number, *problem);
        }
        const auto f = [&](std::size_t i) { return static_cast<float>(v[i]); };
        const std::string model = named ? std::string(w[1]) : std::string();

        if (statement->keyword == "place") {
            scene.placements.push_back({model, f(1), f(2), f(3), given == 5 ? f(4) : 0.0f, number});
            warnIfMissing(number, model);
        } else if (statement->keyword == "walk") {
            if (v[0] < 0.0) return error(number, "negative radius " + quoted(w[1]));
            scene.walkRadius = v[0];
        } else if (statement->keyword == "keep-out") {
            scene.keepOuts.push_back({v[0], v[1], v[2], v[3]});
        } else if (statement->keyword == "eye") {
            scene.eye = {v[0], v[1], v[2], true, number};
        } else if (statement->keyword == "solid") {
            // Values left out keep the defaults of Solid, as the loop below writes only those
            // given.
            Solid solid;
            double* const values[] = {&solid.eye, &solid.step, &solid.radius};
            static constexpr std::string_view kNames[] = {"eye height", "step", "radius"};
            for (std::size_t i = 0; i < given; ++i) {
                if (v[i] < 0.0) return error(number, "negative " + std::string(kNames[i]) + " " + quoted(w[i + 1]));
                if (v[i] > kSolidMaxValue) {
                    const auto most = static_cast<long long>(kSolidMaxValue);
                    return error(number, quoted(w[i + 1], " is out of range: at most " + std::to_string(most)));
                }
                *values[i] = v[i];
            }
            // Zero passes the loop's check for negatives; it is refused for the eye height alone,
            // so step and radius may be 0.
            if (solid.eye == 0.0) return error(number, "eye height " + quoted(w[1], " must be above 0"));
            solid.line = number;
            scene.solid = solid;
        } else {  // car
            if (v[4] < 0.0) return error(number, "negative radius " + quoted(w[5]));
            scene.car = {model, f(1), f(2), f(3), f(4)};
            warnIfMissing(number, model);
        }
    }

    // Problems past the limit were only counted; they become one closing line for errors and one
    // for warnings.
    Parsed finish() {
        if (moreErrors_ > 0) {
            messages_.push_back("[SCENE] ERROR: '" + path_ + "': " + std::to_string(moreErrors_) +
                                " more lines skipped");
        }
        if (moreWarnings_ > 0) {
            messages_.push_back("[SCENE] WARNING: '" + path_ + "': " + std::to_string(moreWarnings_) +
                                " more lines name models not in data");
        }
        return {std::move(scene), std::move(messages_)};
    }

    Scene scene;

private:
    // Errors and warnings share this one allowance, in the order they are met.
    bool room() const { return shownProblems_ < kShownProblems; }

    void error(int number, const std::string& why) {
        if (!room()) {
            ++moreErrors_;
            return;
        }
        ++shownProblems_;
        messages_.push_back("[SCENE] ERROR: '" + path_ + "' line " + std::to_string(number) + ": " + why);
    }

    // The placement or car is kept in the scene even when its model is missing, so that
    // resolvePlacements can find it later. An empty callback turns the check off.
    void warnIfMissing(int number, const std::string& model) {
        if (!hasModel_ || hasModel_(model)) return;
        if (!room()) {
            ++moreWarnings_;
            return;
        }
        ++shownProblems_;
        messages_.push_back("[SCENE] WARNING: '" + path_ + "' line " + std::to_string(number) + ": no model " +
                            quoted(modelFileName(model), " in data"));
    }

    const std::string& path_;
    const std::function<bool(const std::string&)>& hasModel_;
    std::vector<std::string> messages_;
    int shownProblems_ = 0;
    long long moreErrors_ = 0;
    long long moreWarnings_ = 0;
};

}  // namespace

Parsed parse(std::string_view text, const std::string& path, const std::function<bool(const std::string&)>& hasModel) {
    // Left in place, the mark would stick to the first word and make its keyword unknown.
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    Reader reader(path, hasModel);
    int number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        // Without a final newline `end` is npos, and substr takes all that is left. Blank lines
        // are numbered too, so messages match the file's own line numbers.
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // A line number past int's range cannot come from a file under kMaxFileBytes.
        reader.line(line, ++number);
    }
    return reader.finish();
}

// Counts the place lines accepted, including those whose model was not found.
std::string loadedLine(const std::string& path, const Scene& scene) {
    return "[SCENE] Layout '" + path + "' loaded (" + std::to_string(scene.placements.size()) + " models placed)";
}

// Turn 0 gives yaw pi, 90 gives pi/2 and 180 gives 0; turnForYaw is the exact reverse, so the two
// must change together.
double yawForTurn(double turnDegrees) { return (180.0 - turnDegrees) * (std::numbers::pi / 180.0); }

double turnForYaw(double yaw) { return 180.0 - yaw * (180.0 / std::numbers::pi); }

// The car is drawn with R(-heading), so the negation here makes it stand turned by turnDegrees, as
// placed models do.
float headingForTurn(float turnDegrees) { return -turnDegrees; }

// "sam" becomes "sam.3ds", while "SAM.3DS" stays as written.
std::string modelFileName(const std::string& name) {
    return platform::endsWithIgnoringCase(name, ".3ds") ? name : name + ".3ds";
}

}  // namespace scenefile
