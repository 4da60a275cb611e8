// What the help panel (F1) and the status line (F2) say, and where their
// boxes go: text and numbers only, no GL, so that it can be checked without
// a window. The drawing is in text_box, help_panel and status_line.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The panel's lines. `open` names what is shown: the scene file's path
// (with " (solid)" when its models are solid), or empty for the built-in
// scene. A line too long for the box keeps its end, after "...". With
// `upKey` (models opened by path) the panel names the key that turns them.
std::vector<std::string> helpLines(std::string_view open, bool upKey = false);

// The numbers the status line shows.
struct StatusFacts {
    std::optional<double> framesPerSecond;  // none until two frames were timed
    double eyeX = 0.0;
    double eyeZ = 0.0;
    double eyeHeight = 0.0;     // of the eye above y = 0
    double yaw = 0.0;           // the camera's, radians
    double targetHeight = 0.0;  // the camera's look-at height 100 ahead
    std::size_t models = 0;     // placed models drawn, the car included
    std::size_t triangles = 0;  // the triangles those draw
    bool solid = false;
    std::string up;  // which axis is up ("+Z", "+Y") where it can be turned, else empty
};
// Two lines: where the eye is, as a scene file's `eye X Z TURN` line takes
// it (turn in degrees, 0 to 360), its height and pitch; then the frame rate,
// what is drawn, whether `solid` is on and, where it can be turned, the axis
// that is up.
std::vector<std::string> statusLines(const StatusFacts& facts);

// Frames per second over the last second: the frames drawn in it (and the
// one before it, so that a slow rate still has an interval), counted over
// the time between the first and the last.
class FrameRate {
public:
    void frame(double seconds);  // a frame drawn at this time, in seconds, never decreasing
    std::optional<double> perSecond() const;
    void clear() { times_.clear(); }

private:
    std::deque<double> times_;
};

// The cell of one character of the panels' font (GLUT's 9 by 15) and the
// box round the lines, in window pixels with (0, 0) at the bottom left.
inline constexpr int kCharWidth = 9;
inline constexpr int kLineHeight = 17;  // 15 of glyph and 2 between lines
inline constexpr int kBoxMargin = 8;    // from the window's edge
inline constexpr int kBoxPadding = 8;   // from the box's edge to the text
// The longest line that fits a 640-pixel-wide window.
inline constexpr std::size_t kWidestLine = (640 - 2 * kBoxMargin - 2 * kBoxPadding) / kCharWidth;

enum class Corner { TopLeft, BottomLeft };
struct TextBox {
    int x = 0, y = 0, width = 0, height = 0;  // the box, from its bottom-left corner
    int textX = 0, firstBaseline = 0;         // where the first line's first glyph sits
};
TextBox textBoxFor(const std::vector<std::string>& lines, Corner corner, int windowHeight);
