// A real, headless Mesa context (OSMesa) for tests that make GL calls.
// Results are checked by reading GL back: pixels, texture images, state.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

class HeadlessGL {
public:
    // An RGBA colour buffer of width x height with a 24-bit depth buffer,
    // made current on construction.
    explicit HeadlessGL(int width = 64, int height = 64);
    ~HeadlessGL();
    HeadlessGL(const HeadlessGL&) = delete;
    HeadlessGL& operator=(const HeadlessGL&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    // RGBA of the pixel at (x, y), y counted from the bottom as GL does.
    std::array<std::uint8_t, 4> pixel(int x, int y) const;

private:
    void* context_ = nullptr;
    int width_;
    int height_;
    std::vector<std::uint8_t> buffer_;
};
