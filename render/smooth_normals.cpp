// The corner normals work per position, not per corner: the faces at one
// position are summed once for each distinct group mask among them, and every
// corner with that mask at that position takes the same sum. Most positions
// have a single mask, so the cost stays close to one pass over the corners.
#include "render/smooth_normals.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace render {
namespace {

constexpr std::uint32_t kNone = 0xFFFFFFFFu;
constexpr double kPi = 3.14159265358979323846;

// acos within 7e-5 radians (Abramowitz and Stegun 4.4.45): the angle only
// weights a face's share of a corner, and the library acos is several times
// the cost of everything else done per corner.
double fastAcos(double x) {
    const double a = std::min(std::fabs(x), 1.0);
    const double r = std::sqrt(1.0 - a) * (1.5707288 + a * (-0.2121144 + a * (0.0742610 + a * -0.0187293)));
    return x < 0.0 ? kPi - r : r;
}

// Equal coordinates give equal keys; 0 and -0 are one position.
std::uint32_t coordinateBits(float f) { return f == 0.0f ? 0u : std::bit_cast<std::uint32_t>(f); }

// A number per distinct position: vertices with equal coordinates share it.
// Open addressing over a power-of-two table at most half full.
std::vector<std::uint32_t> positionNumbers(std::span<const float> vertices, std::uint32_t& count) {
    const std::size_t n = vertices.size() / 3;
    std::size_t size = 16;
    while (size < 2 * n) size *= 2;
    const std::size_t mask = size - 1;
    std::vector<std::uint32_t> table(size, kNone);  // a vertex holding each position
    std::vector<std::uint32_t> number(n);
    std::vector<std::uint32_t> numberOfHolder;  // position number of the vertex in `table`
    numberOfHolder.reserve(n);
    count = 0;
    for (std::size_t v = 0; v < n; ++v) {
        const float* p = vertices.data() + 3 * v;
        const std::uint32_t x = coordinateBits(p[0]), y = coordinateBits(p[1]), z = coordinateBits(p[2]);
        std::size_t h = (x * 0x9E3779B1u) ^ (y * 0x85EBCA77u) ^ (z * 0xC2B2AE3Du);
        h ^= h >> 15;
        for (;; h = (h + 1) & mask) {
            std::uint32_t& slot = table[h & mask];
            if (slot == kNone) {
                slot = static_cast<std::uint32_t>(numberOfHolder.size());
                numberOfHolder.push_back(static_cast<std::uint32_t>(v));
                number[v] = count++;
                break;
            }
            const float* q = vertices.data() + 3 * std::size_t{numberOfHolder[slot]};
            if (q[0] == p[0] && q[1] == p[1] && q[2] == p[2]) {
                number[v] = number[numberOfHolder[slot]];
                break;
            }
        }
    }
    return number;
}

// One mask's running sum at one position; the slots of a position are chained.
struct Slot {
    std::uint32_t mask;
    std::uint32_t next;
    double x = 0.0, y = 0.0, z = 0.0;
    double weight = 0.0;  // the angles summed
};

// A sum shorter than this part of its weights is taken as cancelled: faces
// back to back leave only the rounding of their angles.
constexpr double kCancelled = 1e-6;

}  // namespace

CornerNormals smoothingGroupNormals(std::span<const float> vertices, std::span<const std::uint16_t> faces,
                                    std::span<const std::uint32_t> masks, std::span<const std::uint8_t> flat) {
    const std::size_t vertexCount = vertices.size() / 3;
    const std::size_t faceCount = faces.size() / 3;
    CornerNormals out;
    out.corners.assign(3 * faceCount, kNoNormal);
    // Entry f of the table is triangle f's own normal; the smooth sums follow.
    out.table.assign(3 * faceCount, 0.0f);
    auto smooth = [&](std::size_t f) { return f < masks.size() && masks[f] != 0 && !(f < flat.size() && flat[f]); };

    bool anySmooth = false;
    std::vector<double> angles;  // three per triangle, for the smooth ones
    for (std::size_t f = 0; f < faceCount; ++f) {
        const std::uint16_t* corner = faces.data() + 3 * f;
        if (corner[0] >= vertexCount || corner[1] >= vertexCount || corner[2] >= vertexCount) continue;
        const float* a = vertices.data() + 3 * std::size_t{corner[0]};
        const float* b = vertices.data() + 3 * std::size_t{corner[1]};
        const float* c = vertices.data() + 3 * std::size_t{corner[2]};
        // In double: float coordinates near the largest float would
        // overflow to infinity in a float cross product.
        const double abx = double{b[0]} - a[0], aby = double{b[1]} - a[1], abz = double{b[2]} - a[2];
        const double acx = double{c[0]} - a[0], acy = double{c[1]} - a[1], acz = double{c[2]} - a[2];
        const double nx = aby * acz - abz * acy, ny = abz * acx - abx * acz, nz = abx * acy - aby * acx;
        const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
        if (!(length > 0.0) || !std::isfinite(length)) continue;  // no area, or not a number
        float* unit = out.table.data() + 3 * f;
        unit[0] = static_cast<float>(nx / length);
        unit[1] = static_cast<float>(ny / length);
        unit[2] = static_cast<float>(nz / length);
        const auto own = static_cast<std::uint32_t>(f);
        out.corners[3 * f] = out.corners[3 * f + 1] = out.corners[3 * f + 2] = own;
        if (!smooth(f)) continue;
        if (!anySmooth) {
            anySmooth = true;
            angles.assign(3 * faceCount, 0.0);
        }
        const double bcx = acx - abx, bcy = acy - aby, bcz = acz - abz;
        const double ab2 = abx * abx + aby * aby + abz * abz;
        const double ac2 = acx * acx + acy * acy + acz * acz;
        const double bc2 = bcx * bcx + bcy * bcy + bcz * bcz;
        const double atA = fastAcos((abx * acx + aby * acy + abz * acz) / std::sqrt(ab2 * ac2));
        const double atB = fastAcos(-(abx * bcx + aby * bcy + abz * bcz) / std::sqrt(ab2 * bc2));
        // The third angle too from its own cosine, not as pi minus the
        // others: a corner then weighs the same in every triangle that has
        // it, whichever of the three it is, and faces back to back cancel.
        const double atC = fastAcos((acx * bcx + acy * bcy + acz * bcz) / std::sqrt(ac2 * bc2));
        angles[3 * f] = atA;
        angles[3 * f + 1] = atB;
        angles[3 * f + 2] = atC;
    }
    if (!anySmooth) return out;

    std::uint32_t positionCount = 0;
    const std::vector<std::uint32_t> position = positionNumbers(vertices, positionCount);
    std::vector<std::uint32_t> first(positionCount, kNone);
    std::vector<Slot> slots;
    slots.reserve(positionCount);
    std::vector<std::uint32_t> slotOfCorner(3 * faceCount, kNone);
    for (std::size_t f = 0; f < faceCount; ++f) {
        if (out.corners[3 * f] == kNoNormal || !smooth(f)) continue;
        const std::uint32_t mask = masks[f];
        const float* unit = out.table.data() + 3 * f;
        for (std::size_t k = 0; k < 3; ++k) {
            const std::uint32_t p = position[faces[3 * f + k]];
            std::uint32_t s = first[p];
            while (s != kNone && slots[s].mask != mask) s = slots[s].next;
            if (s == kNone) {
                s = static_cast<std::uint32_t>(slots.size());
                slots.push_back({mask, first[p]});
                first[p] = s;
            }
            const double w = angles[3 * f + k];
            slots[s].x += w * unit[0];
            slots[s].y += w * unit[1];
            slots[s].z += w * unit[2];
            slots[s].weight += w;
            slotOfCorner[3 * f + k] = s;
        }
    }

    // Each slot's normal: its own sum plus those of the other masks at its
    // position that share a bit with it.
    const std::size_t base = faceCount;
    out.table.resize(3 * (base + slots.size()));
    std::vector<bool> cancelled(slots.size(), false);
    for (std::uint32_t p = 0; p < positionCount; ++p) {
        for (std::uint32_t s = first[p]; s != kNone; s = slots[s].next) {
            double x = slots[s].x, y = slots[s].y, z = slots[s].z, weight = slots[s].weight;
            for (std::uint32_t t = first[p]; t != kNone; t = slots[t].next) {
                if (t == s || (slots[t].mask & slots[s].mask) == 0) continue;
                x += slots[t].x, y += slots[t].y, z += slots[t].z, weight += slots[t].weight;
            }
            const double length = std::sqrt(x * x + y * y + z * z);
            float* n = out.table.data() + 3 * (base + s);
            if (!(length > kCancelled * weight) || !std::isfinite(length)) {
                cancelled[s] = true;
                continue;
            }
            n[0] = static_cast<float>(x / length);
            n[1] = static_cast<float>(y / length);
            n[2] = static_cast<float>(z / length);
        }
    }
    for (std::size_t c = 0; c < slotOfCorner.size(); ++c) {
        const std::uint32_t s = slotOfCorner[c];
        if (s != kNone && !cancelled[s]) out.corners[c] = static_cast<std::uint32_t>(base + s);
    }
    return out;
}

}  // namespace render
