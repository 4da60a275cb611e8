/*
 * Paints the scene's textures pixel by pixel from fixed formulas. Every irregularity comes from an
 * integer hash of position and seed, either directly as per-pixel grain or blended into smooth
 * noise that repeats at the tile's edge, so each run gives the same pictures. Most painters work
 * out a brightness factor and let put apply it to a base colour. The tank picture also draws a
 * number, using the distance from each pixel to the digit's strokes.
 */
#include "tools/demo_scene/pictures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace scene {

namespace {

// Unsigned arithmetic wraps by definition, so the result is the same on every platform. The shifts
// and multiplications spread each input bit, so neighbouring pixels get unrelated values.
std::uint32_t hash(std::uint32_t x, std::uint32_t y, std::uint32_t seed) {
    std::uint32_t h = x * 0x8DA6B343u ^ y * 0xD8163841u ^ seed * 0xCB1AB31Fu;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

// Wrapping the coordinates makes the noise tile: with period 4, column 4 reads column 0. The
// second addition and remainder handle negatives, where -1 % 4 is -1 and ends up as 3. The result
// runs from 0 to 1 inclusive.
float lattice(int x, int y, int period, std::uint32_t seed) {
    const auto wrap = [period](int v) { return static_cast<std::uint32_t>(((v % period) + period) % period); };
    return float(hash(wrap(x), wrap(y), seed) & 0xFFFF) / 65535.0f;
}

// Eases between 0 and 1 with zero slope at both ends, so noise cells meet without visible creases.
float smooth(float t) { return t * t * (3.0f - 2.0f * t); }

// Clamping comes before rounding, so the largest value is 255.5, which truncates to 255 and cannot
// wrap to 0.
std::uint8_t clampByte(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f) + 0.5f); }

// Shades `base` by `factor` (1 keeps it).
void put(writers::Picture& p, int x, int y, Rgb base, float factor) {
    p.set(x, y, clampByte(base.r * factor), clampByte(base.g * factor), clampByte(base.b * factor));
}

// Tank numbers as stroked polylines in a box 1 wide and 1.6 high, y up.
struct Stroke {
    std::vector<std::array<float, 2>> points;
};
// The tables are built once and returned by reference. Any digit other than 1 or 2 gets the
// strokes of 3, so callers limit the range themselves.
const std::vector<Stroke>& digitStrokes(int digit) {
    static const std::vector<Stroke> kOne{{{{0.22f, 1.28f}, {0.55f, 1.6f}, {0.55f, 0.0f}}}, {{{0.2f, 0.0f}, {0.9f, 0.0f}}}};
    static const std::vector<Stroke> kTwo{{{{0.05f, 1.2f}, {0.2f, 1.48f}, {0.5f, 1.6f}, {0.8f, 1.5f}, {0.95f, 1.22f},
                                            {0.85f, 0.92f}, {0.05f, 0.0f}, {1.0f, 0.0f}}}};
    static const std::vector<Stroke> kThree{{{{0.05f, 1.42f}, {0.35f, 1.6f}, {0.7f, 1.58f}, {0.93f, 1.38f},
                                              {0.9f, 1.05f}, {0.65f, 0.84f}, {0.38f, 0.82f}}},
                                            {{{0.65f, 0.84f}, {0.93f, 0.6f}, {0.95f, 0.3f}, {0.75f, 0.05f},
                                              {0.4f, 0.0f}, {0.05f, 0.16f}}}};
    return digit == 1 ? kOne : digit == 2 ? kTwo : kThree;
}

float segmentDistance(float px, float py, std::array<float, 2> a, std::array<float, 2> b) {
    const float dx = b[0] - a[0], dy = b[1] - a[1];
    // Position of the nearest point along the segment, clamped to its ends, which gives strokes
    // round caps. For a segment from (0,0) to (2,0) and the point (3,1), 1.5 becomes 1 and the
    // distance is about 1.41. The two ends must differ, or this divides by zero.
    const float t = std::clamp(((px - a[0]) * dx + (py - a[1]) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    const float ex = px - a[0] - t * dx, ey = py - a[1] - t * dy;
    return std::sqrt(ex * ex + ey * ey);
}

// How much of the pixel at (px, py), in glyph units, the digit covers.
float digitCoverage(int digit, float px, float py, float halfWidth, float pixel) {
    // Taking the smallest distance over all segments keeps joints and crossings from being inked
    // twice.
    float nearest = 1e9f;
    for (const Stroke& stroke : digitStrokes(digit)) {
        for (std::size_t i = 0; i + 1 < stroke.points.size(); ++i)
            nearest = std::min(nearest, segmentDistance(px, py, stroke.points[i], stroke.points[i + 1]));
    }
    // Softens the edge over one pixel: a pixel centred on the stroke's edge gets 0.5, and half a
    // pixel further in or out gives 1 or 0.
    return std::clamp((halfWidth - nearest) / pixel + 0.5f, 0.0f, 1.0f);
}

}  // namespace

// x and y are fractions of the tile. Each octave doubles the cell count and halves the strength:
// period 4 with 4 octaves uses 4, 8, 16 and 32 cells, weighted 1, 0.5, 0.25 and 0.125. Dividing by
// the total weight keeps the result within 0 to 1, so at least one octave is needed.
float tiledNoise(float x, float y, int period, int octaves, std::uint32_t seed) {
    float sum = 0.0f, weight = 0.0f, amplitude = 1.0f;
    for (int o = 0; o < octaves; ++o) {
        const float fx = x * float(period), fy = y * float(period);
        const int ix = int(std::floor(fx)), iy = int(std::floor(fy));
        const float tx = smooth(fx - float(ix)), ty = smooth(fy - float(iy));
        const float a = lattice(ix, iy, period, seed + o), b = lattice(ix + 1, iy, period, seed + o);
        const float c = lattice(ix, iy + 1, period, seed + o), d = lattice(ix + 1, iy + 1, period, seed + o);
        // Blends the four cell corners, first along x and then along y.
        sum += amplitude * ((a + (b - a) * tx) * (1.0f - ty) + (c + (d - c) * tx) * ty);
        weight += amplitude;
        amplitude *= 0.5f;
        period *= 2;
    }
    return sum / weight;
}

writers::Picture grassPicture() {
    constexpr int n = 256;
    writers::Picture p(n, n, 3);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            // u and v stop just short of 1, so the next tile's first pixel continues the pattern.
            const float u = float(x) / n, v = float(y) / n;
            // Gentle patches, so the repeat of the tile does not show as a grid.
            const float patches = tiledNoise(u, v, 4, 4, 11);
            const float tufts = tiledNoise(u, v, 32, 2, 13);
            const float blades = float(hash(std::uint32_t(x), std::uint32_t(y), 12) & 0xFF) / 255.0f;
            const Rgb lush{64, 122, 42}, dry{96, 126, 50};
            // Averaged noise stays near the middle, so its contrast is stretched around 0.5: 0.7
            // becomes 0.8.
            const float mix = std::clamp((patches - 0.5f) * 1.5f + 0.5f, 0.0f, 1.0f);
            const Rgb base{std::uint8_t(lush.r + (dry.r - lush.r) * mix), std::uint8_t(lush.g + (dry.g - lush.g) * mix),
                           std::uint8_t(lush.b + (dry.b - lush.b) * mix)};
            put(p, x, y, base, 0.78f + 0.2f * tufts + 0.22f * blades);
        }
    }
    return p;
}

writers::Picture asphaltPicture() {
    constexpr int n = 128;
    writers::Picture p(n, n, 3);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            const float u = float(x) / n, v = float(y) / n;
            const float wear = tiledNoise(u, v, 4, 2, 21);
            const std::uint32_t grain = hash(std::uint32_t(x), std::uint32_t(y), 22);
            // The grain is centred on zero, so it shifts the shade by at most 0.1 either way.
            float shade = 0.85f + 0.25f * wear + 0.2f * (float(grain & 0xFF) / 255.0f - 0.5f);
            // Uses six bits above those of the grain, so about one pixel in 64 is a stone,
            // whatever its grain.
            if ((grain >> 8 & 0x3F) == 0) shade += 0.35f;  // a light stone in the mix
            put(p, x, y, Rgb{78, 78, 82}, shade);
        }
    }
    return p;
}

writers::Picture concretePicture() {
    constexpr int n = 64;
    writers::Picture p(n, n, 3);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            const float u = float(x) / n, v = float(y) / n;
            const float cloud = tiledNoise(u, v, 4, 3, 31);
            float shade = 0.85f + 0.2f * cloud + 0.06f * (float(hash(std::uint32_t(x), std::uint32_t(y), 32) & 0xFF) / 255.0f);
            // Darkening just one row and one column leaves a joint one pixel wide where tiles
            // meet, instead of two.
            if (x == 0 || y == 0) shade *= 0.75f;  // the joint between slabs
            put(p, x, y, Rgb{168, 165, 158}, shade);
        }
    }
    return p;
}

writers::Picture barrierPicture() {
    constexpr int w = 64, h = 16;
    writers::Picture p(w, h, 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Diagonal stripes 16 pixels wide. A red and white pair takes 32 pixels, so the width
            // of 64 holds two pairs and the pattern joins up when repeated sideways.
            const bool red = ((x + y) / 16) % 2 == 0;
            const bool rim = y == 0 || y == h - 1;
            if (rim)
                p.set(x, y, 60, 60, 60, 255);
            else if (red)
                p.set(x, y, 200, 24, 20, 255);
            else
                p.set(x, y, 240, 240, 235, 255);
        }
    }
    return p;
}

writers::Picture tankPicture(int number, Rgb paint, Rgb band) {
    constexpr int w = 256, h = 128;
    writers::Picture p(w, h, 4);
    const int digit = std::clamp(number, 1, 3);
    constexpr float kScale = 40.0f;                  // pixels per glyph unit: the digit is 64 pixels high
    // Centres the digit's box: columns 108 to 148 and rows 32 to 96, with row 0 at the tank's
    // foot.
    constexpr float kLeft = (w - kScale) / 2, kFoot = 32.0f;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const float u = float(x) / w, v = float(y) / h;
            float shade = 0.9f + 0.1f * tiledNoise(u, v, 8, 2, 40 + std::uint32_t(number));
            if (x % 32 == 0) shade *= 0.88f;  // vertical plate seams
            if (y % 21 == 0) shade *= 0.9f;   // horizontal welds between courses
            // Fades from 0.6 in the lowest row to 0.9 in the sixth.
            if (y < 6) shade *= 0.6f + 0.06f * float(y);  // grime at the foot
            Rgb colour = paint;
            // The band starts above the digit, whose strokes reach about row 101 with their
            // thickness.
            if (y >= 104 && y < 116) colour = band;
            // Samples at the pixel's centre, converted to glyph units. A half width of 0.12 makes
            // strokes nearly 10 pixels wide.
            const float ink = digitCoverage(digit, (float(x) + 0.5f - kLeft) / kScale, (float(y) + 0.5f - kFoot) / kScale,
                                            0.12f, 1.0f / kScale);
            // The number is drawn in the band's colour before shading, so seams, welds and wear
            // run across it too.
            colour = {std::uint8_t(colour.r + (band.r - colour.r) * ink), std::uint8_t(colour.g + (band.g - colour.g) * ink),
                      std::uint8_t(colour.b + (band.b - colour.b) * ink)};
            put(p, x, y, colour, shade);
            // put passes no alpha, so the fourth channel is made opaque here.
            p.at(x, y)[3] = 255;
        }
    }
    return p;
}

}  // namespace scene
