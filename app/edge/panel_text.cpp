/*
 * Turns plain facts into the panels' text and works out where their boxes go. helpLines and
 * statusLines build the strings, FrameRate supplies the rate among the facts, and textBoxFor
 * measures finished lines, so it comes last. Only FrameRate keeps anything between calls.
 */
#include "app/edge/panel_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "app/layout/scene_file_reader.h"

namespace {

// Keeps the end of a long line, where a path has its file name. kWidestLine is (640 - 16 - 16) / 9
// = 67 and the head takes 9, so an 86-character line becomes the head and its last 58 characters.
std::string fitted(std::string line) {
    if (line.size() <= kWidestLine) return line;
    const std::string_view head = "open: ...";
    return std::string(head) + line.substr(line.size() - (kWidestLine - head.size()));
}

template <class... Args>
std::string formatted(const char* format, Args... args) {
    // snprintf cuts longer text at 159 characters. The arguments go through C varargs, so a
    // std::string must be passed as c_str().
    char text[160];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

// A turn as the scene file's eye line takes it, from 0 up to 360.
double turnOf(double yaw) {
    // fmod keeps the sign: -450 gives -90, which the next line turns into 270.
    double turn = std::fmod(scenefile::turnForYaw(yaw), 360.0);
    if (turn < 0.0) turn += 360.0;
    return turn >= 359.95 ? 0.0 : turn;  // 359.96 would read 360.0
}

}  // namespace

std::vector<std::string> helpLines(std::string_view open, bool upKey) {
    std::vector<std::string> lines = {
        "Dolmira: keys and mouse                    F1 hides this panel",
        "The mouse is a joystick: hold a button, move the pointer away;",
        "  the farther from where you pressed, the faster. Release: stop.",
        "  left button: up/down walks, left/right turns",
        "  middle or right button: up/down looks up/down, left/right turns",
        "W / S       walk forwards / backwards while held",
        "A / D       turn left / right while held",
        "arrows      the car: up/down speed, left/right steer",
        "F2          frame rate and where you stand",
        "F12         screenshot (dolmira-0001.png, ...)",
        "space       full screen",
        "Esc or k    quit",
        fitted(open.empty() ? "open: the built-in scene" : "open: " + std::string(open)),
    };
    if (upKey) {
        // The line is found by its first word; if no line began with it, the new one would go at
        // the end.
        const auto space = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("space"); });
        lines.insert(space, "u           turn the models: +Y or +Z up, framed again");
    }
    return lines;
}

std::vector<std::string> statusLines(const StatusFacts& facts) {
    // The target lies 100 ahead, so a targetHeight of 100 reads as 45 degrees up.
    const double pitch = std::atan2(facts.targetHeight, 100.0) * (180.0 / std::numbers::pi);
    const std::string rate =
        facts.framesPerSecond ? formatted("%.1f fps", *facts.framesPerSecond) : std::string("-- fps");
    std::string drawn = formatted("%s   %zu models   %zu triangles   solid %s", rate.c_str(), facts.models,
                                  facts.triangles, facts.solid ? "on" : "off");
    if (!facts.up.empty()) drawn += "   up " + facts.up;
    return {
        formatted("eye %.2f %.2f %.1f   height %.2f   pitch %.1f", facts.eyeX, facts.eyeZ, turnOf(facts.yaw),
                  facts.eyeHeight, pitch),
        drawn,
    };
}

// Drops old times but keeps the newest one at least a second old. With 0, 0.4 and 1.0 stored, a
// frame at 1.5 drops 0 and keeps 0.4, so perSecond gives 2 / 1.1, about 1.8.
void FrameRate::frame(double seconds) {
    times_.push_back(seconds);
    while (times_.size() > 2 && times_[1] <= seconds - 1.0) times_.pop_front();
}

std::optional<double> FrameRate::perSecond() const {
    // Equal first and last times would divide by zero, so they give no rate, as a single frame
    // does.
    if (times_.size() < 2 || !(times_.back() > times_.front())) return std::nullopt;
    return static_cast<double>(times_.size() - 1) / (times_.back() - times_.front());
}

// Two lines at the bottom left make a box 2 * 17 + 16 = 50 high at y = 8, with baselines at 37 and
// 20. The lower glyphs reach down to 16, exactly the padding above the box's edge.
TextBox textBoxFor(const std::vector<std::string>& lines, Corner corner, int windowHeight) {
    std::size_t widest = 0;
    for (const std::string& line : lines) widest = std::max(widest, line.size());
    TextBox box;
    box.width = static_cast<int>(widest) * kCharWidth + 2 * kBoxPadding;
    box.height = static_cast<int>(lines.size()) * kLineHeight + 2 * kBoxPadding;
    box.x = kBoxMargin;
    box.y = corner == Corner::TopLeft ? windowHeight - kBoxMargin - box.height : kBoxMargin;
    box.textX = box.x + kBoxPadding;
    // A glyph of the 9 by 15 font reaches 4 below its baseline.
    box.firstBaseline = box.y + box.height - kBoxPadding - kLineHeight + 4;
    return box;
}
