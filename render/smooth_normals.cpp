// The corner normals work per position, not per corner: the faces at one
// position are summed once for each distinct group mask among them, and every
// corner with that mask at that position takes the same sum. Most positions
// have a single mask, so the cost stays close to one pass over the corners.
// The sums are first taken per vertex number, which needs no look-up per
// corner; only then are the vertices the smooth corners use compared by
// their coordinates, and the sums of vertices at one position (an exporter's
// split for texture coordinates) gathered into the first of them.
// The triangles' normals and corner angles are computed a block at a time
// from their coordinates laid side by side, which the compiler turns into
// vector instructions; the few outside float's comfortable range are done
// one by one in double.
#include "render/smooth_normals.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>

#include "render/no_vertex.h"

namespace render {
namespace {

constexpr double kPi = 3.14159265358979323846;

// acos within 7e-5 radians (Abramowitz and Stegun 4.4.45): the angle only
// weights a face's share of a corner, and the library acos is several times
// the cost of everything else done per corner.
template <typename Real>
[[gnu::always_inline]] inline Real fastAcos(Real x) {
    const Real a = std::min(std::fabs(x), Real(1));
    const Real r = std::sqrt(Real(1) - a) *
                   (Real(1.5707288) + a * (Real(-0.2121144) + a * (Real(0.0742610) + a * Real(-0.0187293))));
    return x < Real(0) ? Real(kPi) - r : r;
}

// A triangle's unit normal and its angle at each corner, in `Real`. False
// for a triangle without area (or with a coordinate that is not a number).
// The angles each come from their own cosine (not the third as pi minus the
// others): a corner then weighs the same in every triangle that has it,
// whichever of the three it is there, and faces back to back cancel.
template <typename Real>
[[gnu::always_inline]] inline bool faceGeometry(const float* a, const float* b, const float* c, float unit[3],
                                                float angle[3], bool angles) {
    const Real abx = Real(b[0]) - a[0], aby = Real(b[1]) - a[1], abz = Real(b[2]) - a[2];
    const Real acx = Real(c[0]) - a[0], acy = Real(c[1]) - a[1], acz = Real(c[2]) - a[2];
    const Real nx = aby * acz - abz * acy, ny = abz * acx - abx * acz, nz = abx * acy - aby * acx;
    const Real length = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (!(length > Real(0)) || !std::isfinite(length)) return false;
    const Real inverse = Real(1) / length;
    unit[0] = static_cast<float>(nx * inverse);
    unit[1] = static_cast<float>(ny * inverse);
    unit[2] = static_cast<float>(nz * inverse);
    if (!angles) return true;
    const Real bcx = acx - abx, bcy = acy - aby, bcz = acz - abz;
    const Real ab2 = abx * abx + aby * aby + abz * abz, ac2 = acx * acx + acy * acy + acz * acz;
    const Real bc2 = bcx * bcx + bcy * bcy + bcz * bcz;
    // Four lanes, the last unused, so that the square roots and divisions
    // of the three corners go together.
    const Real dot[4] = {abx * acx + aby * acy + abz * acz, -(abx * bcx + aby * bcy + abz * bcz),
                         acx * bcx + acy * bcy + acz * bcz, Real(0)};
    const Real first[4] = {ab2, ab2, ac2, Real(1)}, second[4] = {ac2, bc2, bc2, Real(1)};
    Real result[4];
    for (int k = 0; k < 4; ++k) result[k] = fastAcos(dot[k] / (std::sqrt(first[k]) * std::sqrt(second[k])));
    for (int k = 0; k < 3; ++k) angle[k] = static_cast<float>(result[k]);
    return true;
}

// In float while every product stays well inside its range (edges from
// about 1e-7 to 1e7 long and not too thin a triangle); otherwise in double,
// where coordinates near the largest float neither overflow nor underflow.
bool triangleGeometry(const float* a, const float* b, const float* c, float unit[3], float angle[3], bool angles) {
    const float abx = b[0] - a[0], aby = b[1] - a[1], abz = b[2] - a[2];
    const float acx = c[0] - a[0], acy = c[1] - a[1], acz = c[2] - a[2];
    const float bcx = c[0] - b[0], bcy = c[1] - b[1], bcz = c[2] - b[2];
    const float ab2 = abx * abx + aby * aby + abz * abz, ac2 = acx * acx + acy * acy + acz * acz;
    const float bc2 = bcx * bcx + bcy * bcy + bcz * bcz;
    const float nx = aby * acz - abz * acy, ny = abz * acx - abx * acz, nz = abx * acy - aby * acx;
    const float n2 = nx * nx + ny * ny + nz * nz;
    constexpr float kLow = 1e-14f, kHigh = 1e14f;
    const bool inRange =
        ab2 > kLow && ab2 < kHigh && ac2 > kLow && ac2 < kHigh && bc2 > kLow && bc2 < kHigh && n2 > kLow * kLow;
    if (!inRange) return faceGeometry<double>(a, b, c, unit, angle, angles);
    const float inverse = 1.0f / std::sqrt(n2);
    unit[0] = nx * inverse;
    unit[1] = ny * inverse;
    unit[2] = nz * inverse;
    if (!angles) return true;
    // A corner's cosine over the square root of its two edges' squared
    // lengths multiplied: one root per corner, and the same value for the
    // corner in every triangle that has it.
    const float dotA = abx * acx + aby * acy + abz * acz;
    const float dotB = -(abx * bcx + aby * bcy + abz * bcz);
    const float dotC = acx * bcx + acy * bcy + acz * bcz;
    angle[0] = fastAcos(dotA / std::sqrt(ab2 * ac2));
    angle[1] = fastAcos(dotB / std::sqrt(ab2 * bc2));
    angle[2] = fastAcos(dotC / std::sqrt(ac2 * bc2));
    return true;
}

// Equal coordinates give equal keys; 0 and -0 are one position.
// Adding +0 turns -0 into +0 and leaves every other number as it is.
std::uint32_t coordinateBits(float f) { return std::bit_cast<std::uint32_t>(f + 0.0f); }

// Which of the `used` vertices (in increasing order) share a position: for
// each, the first of them with the same coordinates, in `first`. False, with
// `first` left as it is, when each has a position of its own (the usual case).
// Open addressing over a power-of-two table at most half full, indexed by the
// top bits of a multiplicative hash (coordinates that are small whole numbers
// have nothing but zeros in their low bits). An entry is four bytes, the
// vertex number plus one (0: empty) in its low bits and some of the hash's
// low bits above, so a probe past another position rarely has to look at
// that position's coordinates, and the table of a mesh of 65,535 vertices
// stays within the processor's nearer caches.
using HashEntry = std::uint32_t;
constexpr int kVertexBits = 17;
constexpr std::uint32_t kVertexPart = (1u << kVertexBits) - 1;

bool sharedPositions(std::span<const float> vertices, std::span<const std::uint32_t> used,
                     std::vector<HashEntry>& table, std::vector<std::uint32_t>& first) {
    const std::size_t n = used.size();
    int bits = 4;
    while ((std::size_t{1} << bits) < 2 * n) ++bits;
    const std::size_t mask = (std::size_t{1} << bits) - 1;
    table.assign(mask + 1, 0);
    bool shared = false;
    auto hashOf = [&](std::size_t i) {
        const float* p = vertices.data() + 3 * std::size_t{used[i]};
        const std::uint64_t key = ((std::uint64_t{coordinateBits(p[0])} << 32) | coordinateBits(p[1])) ^
                                  (std::uint64_t{coordinateBits(p[2])} * 0xC2B2AE3D27D4EB4Full);
        return key * 0x9E3779B97F4A7C15ull;
    };
    // The table is read out of order: each vertex's bucket is asked for a
    // few vertices ahead.
    constexpr std::size_t kAhead = 16;
    std::uint64_t ahead[kAhead];
    for (std::size_t i = 0; i < std::min(n, kAhead); ++i) {
        ahead[i] = hashOf(i);
        __builtin_prefetch(&table[static_cast<std::size_t>(ahead[i] >> (64 - bits))]);
    }
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t v = used[i];
        const float* p = vertices.data() + 3 * std::size_t{v};
        const std::uint64_t hash = ahead[i % kAhead];
        if (i + kAhead < n) {
            const std::uint64_t later = hashOf(i + kAhead);
            ahead[i % kAhead] = later;
            __builtin_prefetch(&table[static_cast<std::size_t>(later >> (64 - bits))]);
        }
        const auto check = static_cast<std::uint32_t>(hash) & ~kVertexPart;
        for (std::size_t h = static_cast<std::size_t>(hash >> (64 - bits));; h = (h + 1) & mask) {
            const HashEntry entry = table[h];
            if (entry == 0) {
                table[h] = check | (v + 1);
                if (shared) first[v] = v;
                break;
            }
            if ((entry & ~kVertexPart) != check) continue;
            const std::uint32_t other = (entry & kVertexPart) - 1;
            const float* q = vertices.data() + 3 * std::size_t{other};
            if (q[0] == p[0] && q[1] == p[1] && q[2] == p[2]) {
                if (!shared) {  // the first shared position: those before have their own
                    shared = true;
                    if (first.size() < std::size_t{used.back()} + 1) first.resize(std::size_t{used.back()} + 1);
                    for (std::size_t j = 0; j < i; ++j) first[used[j]] = used[j];
                }
                first[v] = first[other];
                break;
            }
        }
    }
    return shared;
}

// One mask's running sums at one vertex: the faces' normals weighted by
// their angles there, and the angles. Four floats side by side, added to as
// one vector (each lane as the scalar sum would be).
using Float4 = float __attribute__((vector_size(16)));
struct Sum {
    Float4 v;  // x, y, z, weight
};
// Each vertex has a first slot of its own: its mask (0 while no smooth
// corner has reached it) in one array and its sums in another, so that the
// corner loop reads four bytes and sixteen per corner. Further masks at a
// vertex are chained from it through slots kept apart.
struct ExtraSlot {
    std::uint32_t mask;
    std::uint32_t next;
    Sum sum;
};

// The triangles of a block side by side, one array per coordinate, so that
// their normals and angles are computed several at a time.
constexpr std::size_t kBlock = 64;
struct FaceBlock {
    float ax[kBlock], ay[kBlock], az[kBlock], bx[kBlock], by[kBlock], bz[kBlock], cx[kBlock], cy[kBlock], cz[kBlock];
    float nx[kBlock], ny[kBlock], nz[kBlock], angleA[kBlock], angleB[kBlock], angleC[kBlock];
    std::int32_t inRange[kBlock];  // nonzero where the results hold; the others go through triangleGeometry
    bool usable[kBlock];           // every corner inside the vertex list
    std::uint32_t mask[kBlock];    // the groups the triangle is smooth in; 0 for its own normal at its corners
};

// fastAcos in float without branches.
[[gnu::always_inline]] inline float blockAcos(float x) {
    const float magnitude = std::fabs(x);
    const float a = magnitude < 1.0f ? magnitude : 1.0f;
    const float r = std::sqrt(1.0f - a) * (1.5707288f + a * (-0.2121144f + a * (0.0742610f + a * -0.0187293f)));
    const float negative = x < 0.0f ? 1.0f : 0.0f;
    return r + negative * (static_cast<float>(kPi) - 2.0f * r);
}

// triangleGeometry's float path without branches, for the triangles of a
// block; those out of its range are marked and their results left unused.
// Always the whole block, past the last triangle of a mesh too (what is
// left there from the block before is computed and never read): with a
// count known when compiling, the loop becomes vector instructions at -O2
// as well as at -O3.
[[gnu::always_inline]] inline void blockGeometryLoop(FaceBlock& t) {
    constexpr float kLow = 1e-14f, kHigh = 1e14f;
    for (std::size_t i = 0; i < kBlock; ++i) {
        const float abx = t.bx[i] - t.ax[i], aby = t.by[i] - t.ay[i], abz = t.bz[i] - t.az[i];
        const float acx = t.cx[i] - t.ax[i], acy = t.cy[i] - t.ay[i], acz = t.cz[i] - t.az[i];
        const float bcx = t.cx[i] - t.bx[i], bcy = t.cy[i] - t.by[i], bcz = t.cz[i] - t.bz[i];
        const float ab2 = abx * abx + aby * aby + abz * abz, ac2 = acx * acx + acy * acy + acz * acz;
        const float bc2 = bcx * bcx + bcy * bcy + bcz * bcz;
        const float nx = aby * acz - abz * acy, ny = abz * acx - abx * acz, nz = abx * acy - aby * acx;
        const float n2 = nx * nx + ny * ny + nz * nz;
        // A coordinate that is not a number fails every test.
        const bool inRange = (ab2 > kLow) & (ab2 < kHigh) & (ac2 > kLow) & (ac2 < kHigh) & (bc2 > kLow) &
                             (bc2 < kHigh) & (n2 > kLow * kLow);
        t.inRange[i] = inRange ? 1 : 0;
        // Out of range the roots may be of zero or infinity: the results are
        // not used, and nothing here traps.
        const float inverse = 1.0f / std::sqrt(n2);
        t.nx[i] = nx * inverse;
        t.ny[i] = ny * inverse;
        t.nz[i] = nz * inverse;
        const float dotA = abx * acx + aby * acy + abz * acz;
        const float dotB = -(abx * bcx + aby * bcy + abz * bcz);
        const float dotC = acx * bcx + acy * bcy + acz * bcz;
        t.angleA[i] = blockAcos(dotA / std::sqrt(ab2 * ac2));
        t.angleB[i] = blockAcos(dotB / std::sqrt(ab2 * bc2));
        t.angleC[i] = blockAcos(dotC / std::sqrt(ac2 * bc2));
    }
}

// The loop in the widest vectors the processor has: eight floats where it
// has AVX2 (without fused multiply-adds, so every lane rounds as the
// four-wide and the scalar code do), four otherwise.
#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx2"))) void blockGeometryWide(FaceBlock& t) { blockGeometryLoop(t); }
void blockGeometryNarrow(FaceBlock& t) { blockGeometryLoop(t); }
bool hasWideVectors() {
    __builtin_cpu_init();  // this may run before the library's own start-up has asked
    return __builtin_cpu_supports("avx2");
}
const bool kWideVectors = hasWideVectors();
void blockGeometry(FaceBlock& t) {
    if (kWideVectors)
        blockGeometryWide(t);
    else
        blockGeometryNarrow(t);
}
#else
void blockGeometry(FaceBlock& t) { blockGeometryLoop(t); }
#endif

// A sum shorter than this part of its weights is taken as cancelled: faces
// back to back leave only the rounding of their angles.
constexpr float kCancelled = 1e-5f;

// A slot gathered into another at the same position.
struct Move {
    std::uint32_t from, to;
};

// The working arrays, kept from one mesh to the next: a large model's meshes
// then reuse one allocation instead of asking the system for fresh pages
// for each. They hold a few megabytes after the largest mesh.
struct Scratch {
    std::vector<std::uint32_t> firstMask;  // per vertex
    std::vector<Sum> firstSum;             // per vertex, valid once its mask is not 0
    std::vector<std::uint32_t> chain;      // per vertex, its first slot kept apart; filled when one is made
    std::vector<ExtraSlot> extra;
    std::vector<std::uint32_t> used;       // the vertices smooth corners take
    std::vector<HashEntry> hashTable;
    std::vector<std::uint32_t> firstAtPosition;  // per used vertex, when some share a position
    std::vector<Move> moved;                     // slots gathered into others
    std::vector<std::uint8_t> cancelled;
    FaceBlock block;
};
thread_local Scratch scratch;

// `to` += `w` × (unit, 1).
[[gnu::always_inline]] inline void addWeighted(Sum& to, Float4 unit, float w) { to.v += unit * w; }

// The first slots, where nearly every corner adds to.
struct FirstSlots {
    std::uint32_t* mask;
    Sum* sum;
    std::uint32_t count;  // vertices that can have one
};

// The slot kept apart for `mask` at vertex `v`, made (its sums zero) when
// there is none; its number, which counts after the first slots.
std::uint32_t extraSlot(Scratch& work, std::uint32_t firstCount, std::uint32_t v, std::uint32_t mask) {
    if (work.chain.empty()) work.chain.assign(firstCount, kNone);
    std::uint32_t s = work.chain[v];
    while (s != kNone && work.extra[s].mask != mask) s = work.extra[s].next;
    if (s == kNone) {
        s = static_cast<std::uint32_t>(work.extra.size());
        work.extra.push_back({mask, work.chain[v], {Float4{0.0f, 0.0f, 0.0f, 0.0f}}});
        work.chain[v] = s;
    }
    return firstCount + s;
}

// A mask other than a vertex's first: its slot kept apart.
[[gnu::noinline]] std::uint32_t addToExtraSlot(Scratch& work, std::uint32_t firstCount, std::uint32_t v,
                                               std::uint32_t mask, Float4 unit, float w) {
    const std::uint32_t s = extraSlot(work, firstCount, v, mask);
    addWeighted(work.extra[s - firstCount].sum, unit, w);
    return s;
}

// Adds a face's weighted normal to the slot of `mask` at vertex `v`; the
// slot's number, first slots before those kept apart.
[[gnu::always_inline]] inline std::uint32_t addToSlot(FirstSlots first, Scratch& work, std::uint32_t v,
                                                      std::uint32_t mask, Float4 unit, float w) {
    const std::uint32_t firstMask = first.mask[v];
    if (firstMask == mask) {
        addWeighted(first.sum[v], unit, w);
        return v;
    }
    if (firstMask == 0) {
        first.mask[v] = mask;
        first.sum[v].v = unit * w;
        return v;
    }
    return addToExtraSlot(work, first.count, v, mask, unit, w);
}

// The block's usual triangles from `i` on: smooth, with their geometry from
// the block. Each corner's sum taken and its entry written (`base` plus the
// slot's number). Stops at the first other triangle; its index, or `count`.
std::size_t addUsualTriangles(const FaceBlock& block, std::size_t i, std::size_t count, const std::uint16_t* faces,
                              std::uint32_t* cornerOut, FirstSlots first, Scratch& work, std::uint32_t base) {
    for (; i < count; ++i) {
        const std::uint32_t mask = block.mask[i];
        if (!block.inRange[i] || mask == 0) [[unlikely]]
            break;
        const std::uint16_t* corner = faces + 3 * i;
        const Float4 unit = {block.nx[i], block.ny[i], block.nz[i], 1.0f};
        cornerOut[3 * i] = base + addToSlot(first, work, corner[0], mask, unit, block.angleA[i]);
        cornerOut[3 * i + 1] = base + addToSlot(first, work, corner[1], mask, unit, block.angleB[i]);
        cornerOut[3 * i + 2] = base + addToSlot(first, work, corner[2], mask, unit, block.angleC[i]);
    }
    return i;
}

// Vertices at one position: every slot of a later one added into the slot
// of the same mask at the first one, and marked as gone (mask 0). Its corners
// keep its entry, which takes the normal of the slot it went to: `moved`
// lists them, each with that slot.
void gatherSharedPositions(Scratch& work, FirstSlots first, std::vector<Move>& moved) {
    const std::vector<std::uint32_t>& firstAt = work.firstAtPosition;
    auto sumOf = [&](std::uint32_t s) -> Sum& {
        return s < first.count ? first.sum[s] : work.extra[s - first.count].sum;
    };
    auto add = [](Sum& to, const Sum& from) { to.v += from.v; };
    for (const std::uint32_t v : work.used) {
        const std::uint32_t to = firstAt[v];
        if (to == v) continue;
        auto slotAt = [&](std::uint32_t mask) {
            return first.mask[to] == mask ? to : extraSlot(work, first.count, to, mask);
        };
        const std::uint32_t own = slotAt(first.mask[v]);
        add(sumOf(own), first.sum[v]);
        moved.push_back({v, own});
        first.mask[v] = 0;
        for (std::uint32_t e = work.chain.empty() ? kNone : work.chain[v]; e != kNone; e = work.extra[e].next) {
            const std::uint32_t s = slotAt(work.extra[e].mask);  // may move the slots kept apart
            add(sumOf(s), work.extra[e].sum);
            moved.push_back({first.count + e, s});
            work.extra[e].mask = 0;
        }
    }
}

}  // namespace

CornerNormals smoothingGroupNormals(std::span<const float> vertices, std::span<const std::uint16_t> faces,
                                    std::span<const std::uint32_t> masks, std::span<const std::uint8_t> flat) {
    CornerNormals out;
    smoothingGroupNormals(vertices, faces, masks, flat, out);
    return out;
}

void smoothingGroupNormals(std::span<const float> vertices, std::span<const std::uint16_t> faces,
                           std::span<const std::uint32_t> masks, std::span<const std::uint8_t> flat,
                           CornerNormals& out) {
    const std::size_t vertexCount = vertices.size() / 3;
    const std::size_t faceCount = faces.size() / 3;
    out.corners.resize(3 * faceCount);
    const std::size_t maskedEnd = std::min(masks.size(), faceCount), flatEnd = std::min(flat.size(), faceCount);
    auto smooth = [&](std::size_t f) { return f < maskedEnd && masks[f] != 0 && !(f < flatEnd && flat[f]); };
    bool anySmooth = false;
    for (std::size_t f = 0; f < faceCount && !anySmooth; ++f) anySmooth = smooth(f);

    Scratch& work = scratch;  // one look-up of the thread's copy
    std::vector<std::uint32_t>& firstMask = work.firstMask;
    std::vector<Sum>& firstSum = work.firstSum;
    std::vector<ExtraSlot>& extra = work.extra;
    extra.clear();
    work.chain.clear();
    // Only the first 65,536 vertices can be named by a triangle.
    const auto firstCount = static_cast<std::uint32_t>(anySmooth ? std::min<std::size_t>(vertexCount, 65536) : 0);
    firstMask.assign(firstCount, 0);
    if (firstSum.size() < firstCount) firstSum.resize(firstCount);
    // Entry f of the table is triangle f's own normal; the smooth sums follow,
    // the table entry of slot s being base + s. The first slots' entries are
    // made room for now and those kept apart at the end, so that a table
    // reused from a mesh of the same size is not filled with zeros again
    // before its entries are written. An entry no corner takes is left as it
    // was.
    const std::size_t base = faceCount;
    out.table.resize(3 * (base + firstCount));

    const float* v = vertices.data();
    FaceBlock& block = work.block;
    const FirstSlots first{firstMask.data(), firstSum.data(), firstCount};
    // A triangle of the block whose geometry the block could not give, or
    // that is not smooth: its corners' entries, and its sums if it is smooth.
    auto otherTriangle = [&](std::size_t i, std::size_t f) {
        const std::uint16_t* corner = faces.data() + 3 * f;
        std::uint32_t* cornerOut = out.corners.data() + 3 * f;
        float* own = out.table.data() + 3 * f;
        const std::uint32_t mask = block.mask[i];
        float unit[3], angle[3];
        bool drawn = block.usable[i];
        if (drawn && block.inRange[i]) {
            unit[0] = block.nx[i], unit[1] = block.ny[i], unit[2] = block.nz[i];
        } else if (drawn) {
            drawn = triangleGeometry(v + 3 * std::size_t{corner[0]}, v + 3 * std::size_t{corner[1]},
                                     v + 3 * std::size_t{corner[2]}, unit, angle, mask != 0);
        }
        if (!drawn) {
            cornerOut[0] = cornerOut[1] = cornerOut[2] = kNoNormal;
            own[0] = own[1] = own[2] = 0.0f;
            return;
        }
        if (mask == 0) {
            cornerOut[0] = cornerOut[1] = cornerOut[2] = static_cast<std::uint32_t>(f);
            own[0] = unit[0], own[1] = unit[1], own[2] = unit[2];
            return;
        }
        const Float4 unit4 = {unit[0], unit[1], unit[2], 1.0f};
        for (std::size_t k = 0; k < 3; ++k)
            cornerOut[k] = static_cast<std::uint32_t>(base + addToSlot(first, work, corner[k], mask, unit4, angle[k]));
    };
    for (std::size_t start = 0; start < faceCount; start += kBlock) {
        const std::size_t count = std::min(kBlock, faceCount - start);
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t f = start + i;
            const std::uint16_t* corner = faces.data() + 3 * f;
            const bool usable = corner[0] < vertexCount && corner[1] < vertexCount && corner[2] < vertexCount;
            block.usable[i] = usable;
            const std::uint32_t mask = f < maskedEnd ? masks[f] : 0;
            block.mask[i] = f < flatEnd && flat[f] ? 0 : mask;
            const float zero[3] = {0.0f, 0.0f, 0.0f};
            const float* a = usable ? v + 3 * std::size_t{corner[0]} : zero;
            const float* b = usable ? v + 3 * std::size_t{corner[1]} : zero;
            const float* c = usable ? v + 3 * std::size_t{corner[2]} : zero;
            block.ax[i] = a[0], block.ay[i] = a[1], block.az[i] = a[2];
            block.bx[i] = b[0], block.by[i] = b[1], block.bz[i] = b[2];
            block.cx[i] = c[0], block.cy[i] = c[1], block.cz[i] = c[2];
        }
        blockGeometry(block);
        // The usual triangles in runs; between them the others, in order,
        // so that the sums are added up as one triangle after another.
        const std::uint16_t* blockFaces = faces.data() + 3 * start;
        std::uint32_t* blockCorners = out.corners.data() + 3 * start;
        const auto entryBase = static_cast<std::uint32_t>(base);
        for (std::size_t i = 0; i < count; ++i) {
            i = addUsualTriangles(block, i, count, blockFaces, blockCorners, first, work, entryBase);
            if (i < count) otherTriangle(i, start + i);
        }
    }
    if (firstCount == 0) return;

    // The vertices the smooth corners took, and which of them share a
    // position: their sums gathered at the first of them.
    std::vector<std::uint32_t>& used = work.used;
    used.clear();
    work.moved.clear();
    for (std::uint32_t u = 0; u < firstCount; ++u)
        if (firstMask[u] != 0) used.push_back(u);
    if (!used.empty() && sharedPositions(vertices, used, work.hashTable, work.firstAtPosition)) {
        gatherSharedPositions(work, first, work.moved);
    }

    // Each slot's normal: its own sum plus those of the other masks at its
    // position that share a bit with it.
    const std::size_t slotCount = firstCount + extra.size();
    out.table.resize(3 * (base + slotCount));
    std::vector<std::uint8_t>& cancelled = work.cancelled;  // per slot, filled when one is
    cancelled.clear();
    auto write = [&](std::uint32_t s, float x, float y, float z, float weight) {
        float* n = out.table.data() + 3 * (base + s);
        const float length = std::sqrt(x * x + y * y + z * z);
        if (!(length > kCancelled * weight) || !std::isfinite(length)) {
            if (cancelled.empty()) cancelled.assign(slotCount, 0);
            cancelled[s] = 1;
            n[0] = n[1] = n[2] = 0.0f;
            return;
        }
        const float inverse = 1.0f / length;
        n[0] = x * inverse;
        n[1] = y * inverse;
        n[2] = z * inverse;
    };
    const std::vector<std::uint32_t>& chain = work.chain;
    for (const std::uint32_t p : used) {
        const std::uint32_t mask = firstMask[p];
        if (mask == 0) continue;  // gathered into another vertex at its position
        const Sum& sum = firstSum[p];
        if (chain.empty() || chain[p] == kNone) {  // one mask
            const float x = sum.v[0], y = sum.v[1], z = sum.v[2];
            const float length = std::sqrt(x * x + y * y + z * z);
            if (!(length > kCancelled * sum.v[3]) || !(length <= std::numeric_limits<float>::max())) [[unlikely]] {
                write(p, x, y, z, sum.v[3]);
                continue;
            }
            const float inverse = 1.0f / length;
            float* n = out.table.data() + 3 * (base + p);
            n[0] = x * inverse;
            n[1] = y * inverse;
            n[2] = z * inverse;
            continue;
        }
        // The first slot, then those kept apart: each with every other that
        // shares a bit with it.
        struct Entry {
            std::uint32_t number, mask;
            const Sum* sum;
        };
        auto entryAt = [&](std::uint32_t e) -> Entry {
            return e == kNone ? Entry{p, mask, &sum} : Entry{firstCount + e, extra[e].mask, &extra[e].sum};
        };
        auto after = [&](std::uint32_t e) { return e == kNone ? chain[p] : extra[e].next; };
        constexpr std::uint32_t kEnd = kNone - 1;  // kNone stands for the first slot here
        auto step = [&](std::uint32_t e) {
            const std::uint32_t n = after(e);
            return n == kNone ? kEnd : n;
        };
        for (std::uint32_t e = kNone; e != kEnd; e = step(e)) {
            const Entry own = entryAt(e);
            float x = own.sum->v[0], y = own.sum->v[1], z = own.sum->v[2], weight = own.sum->v[3];
            for (std::uint32_t t = kNone; t != kEnd; t = step(t)) {
                const Entry other = entryAt(t);
                if (t == e || (other.mask & own.mask) == 0) continue;
                x += other.sum->v[0], y += other.sum->v[1], z += other.sum->v[2], weight += other.sum->v[3];
            }
            write(own.number, x, y, z, weight);
        }
    }
    // A gathered slot's entry: the normal of the slot it went to.
    for (const Move& move : work.moved) {
        const float* from = out.table.data() + 3 * (base + move.to);
        float* to = out.table.data() + 3 * (base + move.from);
        to[0] = from[0], to[1] = from[1], to[2] = from[2];
        if (!cancelled.empty() && cancelled[move.to]) cancelled[move.from] = 1;
    }
    if (!cancelled.empty()) {
        for (std::size_t corner = 0; corner < out.corners.size(); ++corner) {
            const std::uint32_t entry = out.corners[corner];
            if (entry == kNoNormal || entry < base || !cancelled[entry - base]) continue;
            const std::size_t f = corner / 3;
            const std::uint16_t* at = faces.data() + 3 * f;
            float angle[3];
            triangleGeometry(v + 3 * std::size_t{at[0]}, v + 3 * std::size_t{at[1]}, v + 3 * std::size_t{at[2]},
                             out.table.data() + 3 * f, angle, false);
            out.corners[corner] = static_cast<std::uint32_t>(f);
        }
    }
}

}  // namespace render
