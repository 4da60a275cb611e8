/*
 * Answers where a walking body finds ground and whether it has room to move, working in the x-z
 * plane wherever it can. Each model's triangles are filtered and put in a grid once, in the
 * model's own axes; placements go into a second grid by their world bounds. A query takes
 * candidate placements from the outer grid, turns its points into each model's axes and visits the
 * nearby triangles through the inner grid. Ground heights are interpolated on the triangles
 * themselves, while distances are measured to the flat outline left after cutting a triangle to
 * the body's height range. Every query overwrites the same scratch list.
 */
#include "app/walk/solid_world.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>

#include "model/model_types.h"

namespace {

// A point is on a triangle seen from above when each of its barycentric
// coordinates is at least -kOnTriangle: a point on the seam between two
// triangles, or between two models whose float corners round apart by a few
// units in the last place, still finds ground.
constexpr double kOnTriangle = 1e-5;
// A face already too close may be met again this much nearer: the rounding
// of the distance's own arithmetic, far below anything a frame can show.
constexpr double kCloserSkin = 1e-9;

// Serves both as the distance to nothing, so that a face outside the height range never wins a
// minimum, and as the starting value of bounds that the first point then replaces.
constexpr double kInfinity = std::numeric_limits<double>::infinity();

struct P2 {
    double x, z;
};

struct P3 {
    double x, y, z;
};

P3 toP3(const float* v) { return {v[0], v[1], v[2]}; }

// Clips a triangle to the slab y0 <= y <= y1 and returns the part's outline
// seen from above (at most 5 corners).
int clipToSlab(const float* a, const float* b, const float* c, double y0, double y1, P2 out[8]) {
    // The two buffers take turns as input and output. Each cut of a convex outline adds at most
    // one corner, so three become at most four, then five, and eight places are enough.
    P3 first[8] = {toP3(a), toP3(b), toP3(c)};
    P3 second[8];
    int n = 3;
    // Keeps the side where sign * (y - limit) is not negative: sign 1 keeps what is above the
    // limit, -1 what is below. An outline wholly outside comes back with 0 corners, and the second
    // cut then has nothing to do.
    auto clip = [](const P3* in, int count, P3* result, double limit, double sign) {
        int m = 0;
        for (int i = 0; i < count; ++i) {
            const P3& p = in[i];
            const P3& q = in[(i + 1) % count];
            const double dp = sign * (p.y - limit), dq = sign * (q.y - limit);
            // A corner exactly on the plane is kept, so a face that only touches the slab still
            // leaves an outline, perhaps with repeated corners and no area.
            if (dp >= 0.0) result[m++] = p;
            if ((dp >= 0.0) != (dq >= 0.0)) {
                // The share of the way from p to q at which the edge crosses the plane. With p at
                // height 0, q at 4 and the limit at 1, dp is -1 and dq is 3, so t is -1 / -4 =
                // 0.25. The two lie on different sides, so the divisor is not zero.
                const double t = dp / (dp - dq);
                result[m++] = {p.x + t * (q.x - p.x), limit, p.z + t * (q.z - p.z)};
            }
        }
        return m;
    };
    n = clip(first, n, second, y0, 1.0);
    n = clip(second, n, first, y1, -1.0);
    for (int i = 0; i < n; ++i) out[i] = {first[i].x, first[i].z};
    return n;
}

// Twice the signed area of the triangle o, a, b: its sign tells on which side of the line from o
// to a the point b lies, and 0 means all three are in line.
double cross(const P2& o, const P2& a, const P2& b) { return (a.x - o.x) * (b.z - o.z) - (a.z - o.z) * (b.x - o.x); }

double distanceToSegment(const P2& p, const P2& a, const P2& b) {
    const double dx = b.x - a.x, dz = b.z - a.z;
    const double length2 = dx * dx + dz * dz;
    // Projects p on the line through a and b; the clamp below then holds the foot of the
    // projection between the ends. A segment of no length, as repeated corners give, takes t = 0
    // and measures to a instead of dividing by zero.
    double t = length2 > 0.0 ? ((p.x - a.x) * dx + (p.z - a.z) * dz) / length2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const double ex = a.x + t * dx - p.x, ez = a.z + t * dz - p.z;
    return std::sqrt(ex * ex + ez * ez);
}

// The outline is convex (a triangle cut by two parallel planes), its corners
// in order; it may be seen edge-on (a wall) and have no area.
bool inside(const P2& p, const P2* poly, int n) {
    if (n < 3) return false;
    double area = 0.0;
    for (int i = 1; i + 1 < n; ++i) area += cross(poly[0], poly[i], poly[i + 1]);
    // An outline without area has no inside. Without this return neither sign test below could
    // fail, and every point would count as inside a wall seen edge-on.
    if (area == 0.0) return false;
    for (int i = 0; i < n; ++i) {
        // Corners may run either way round, so the side is judged against the sign of the area. A
        // point exactly on an edge gives 0 and counts as inside.
        const double side = cross(poly[i], poly[(i + 1) % n], p);
        if ((area > 0.0 && side < 0.0) || (area < 0.0 && side > 0.0)) return false;
    }
    return true;
}

double distanceToOutline(const P2& p, const P2* poly, int n) {
    if (n == 0) return kInfinity;
    if (inside(p, poly, n)) return 0.0;
    double best = kInfinity;
    // The modulo closes the outline, and also serves outlines of one or two corners: a single
    // corner becomes a segment from itself to itself.
    for (int i = 0; i < n; ++i) best = std::min(best, distanceToSegment(p, poly[i], poly[(i + 1) % n]));
    return best;
}

int sign(double v) { return (v > 0.0) - (v < 0.0); }

// Tests only the box around a and b, so it is an answer only for a point already known to be in
// line with them.
bool onSegment(const P2& a, const P2& b, const P2& p) {
    return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.z, b.z) <= p.z &&
           p.z <= std::max(a.z, b.z);
}

// Touching counts: a move that grazes a face is as blocked as one through it.
bool segmentsMeet(const P2& a, const P2& b, const P2& c, const P2& d) {
    const int o1 = sign(cross(a, b, c)), o2 = sign(cross(a, b, d));
    const int o3 = sign(cross(c, d, a)), o4 = sign(cross(c, d, b));
    // The ends of each segment lie on different sides of the other, so they cross. Segments in
    // line with each other give four zeros and fall through to the box tests below, as does a move
    // of no length.
    if (o1 != o2 && o3 != o4) return true;
    return (o1 == 0 && onSegment(a, b, c)) || (o2 == 0 && onSegment(a, b, d)) ||
           (o3 == 0 && onSegment(c, d, a)) || (o4 == 0 && onSegment(c, d, b));
}

bool segmentMeetsOutline(const P2& a, const P2& b, const P2* poly, int n) {
    if (n == 0) return false;
    if (n == 1) return segmentsMeet(a, b, poly[0], poly[0]);
    // Testing b alone is enough: a segment that starts inside and ends outside crosses an edge,
    // which the loop finds.
    if (inside(b, poly, n)) return true;
    for (int i = 0; i < n; ++i)
        if (segmentsMeet(a, b, poly[i], poly[(i + 1) % n])) return true;
    return false;
}

// The nearest distance between the segment ab and the outline.
double distanceSegmentToOutline(const P2& a, const P2& b, const P2* poly, int n) {
    if (n == 0) return kInfinity;
    if (inside(a, poly, n) || segmentMeetsOutline(a, b, poly, n)) return 0.0;
    double best = kInfinity;
    for (int i = 0; i < n; ++i) {
        const P2& p = poly[i];
        const P2& q = poly[(i + 1) % n];
        // Two segments that do not meet are nearest at an end of one of them. The end q needs no
        // term of its own, since it is the p of the next edge.
        best = std::min({best, distanceToSegment(a, p, q), distanceToSegment(b, p, q), distanceToSegment(p, a, b)});
    }
    return best;
}

bool finite3(const float* v) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }

}  // namespace

// ---------------------------------------------------------------------------

void XZGrid::size(const std::vector<Box>& sample, std::size_t count) {
    // The grid spans the middles of the sampled items from the 1st to the
    // 99th hundredth along each axis, widened by the largest item of a
    // typical size: a few stray triangles at 1e30 do not stretch the cells
    // of all the others into one.
    std::vector<double> xs, zs, sizes;
    for (const Box& b : sample) {
        if (!std::isfinite(b.minX) || !std::isfinite(b.maxX) || !std::isfinite(b.minZ) || !std::isfinite(b.maxZ)) continue;
        // Halved before adding, so that two huge bounds of the same sign do not overflow to
        // infinity.
        xs.push_back(b.minX / 2 + b.maxX / 2);
        zs.push_back(b.minZ / 2 + b.maxZ / 2);
        sizes.push_back(std::max(b.maxX - b.minX, b.maxZ - b.minZ));
    }
    double minX = 0.0, maxX = 0.0, minZ = 0.0, maxZ = 0.0;
    if (!xs.empty()) {
        std::sort(xs.begin(), xs.end());
        std::sort(zs.begin(), zs.end());
        std::sort(sizes.begin(), sizes.end());
        // With 200 samples low is 2 and high is 197; with fewer than 100 nothing is cut off. The
        // three lists are sorted separately, so an index is a rank in its own list and not one
        // particular item.
        const std::size_t low = xs.size() / 100, high = xs.size() - 1 - xs.size() / 100;
        const double margin = sizes[high];
        minX = xs[low] - margin, maxX = xs[high] + margin;
        minZ = zs[low] - margin, maxZ = zs[high] + margin;
    }
    const double target = std::clamp(static_cast<double>(count) / kItemsPerCell, 1.0, kMaxCells);
    double ex = maxX - minX, ez = maxZ - minZ;
    // An extent that is zero, NaN or overflowed to infinity counts as flat, and that axis gets a
    // single cell.
    if (!(ex > 0.0) || !std::isfinite(ex)) ex = 0.0;
    if (!(ez > 0.0) || !std::isfinite(ez)) ez = 0.0;
    double nx = 1.0, nz = 1.0;
    if (ex > 0.0 && ez > 0.0) {
        // Square cells, kItemsPerCell items to one; each factor taken apart so that
        // a box of 1e30 by 1e-30 does not overflow.
        const double side = std::sqrt(ex) * std::sqrt(ez / target);
        // For 4000 items the target is 1000 cells; over an area of 100 by 10 the side comes to 10
        // * 0.1 = 1, giving 100 by 10 cells.
        nx = ex / side;
        nz = ez / side;
    } else if (ex > 0.0) {
        nx = target;
    } else if (ez > 0.0) {
        nz = target;
    }
    // One axis cut to its limit leaves the other the rest of the cells.
    nx = std::clamp(std::ceil(nx), 1.0, double(kMaxCellsPerAxis));
    // With nx at its limit of 16384, nz can be at most 4194304 / 16384 = 256, which bounds the
    // memory of the cell offsets.
    nz = std::clamp(std::ceil(nz), 1.0, std::min(double(kMaxCellsPerAxis), std::max(1.0, std::floor(kMaxCells / nx))));
    nx = std::min(nx, std::max(1.0, std::floor(kMaxCells / nz)));
    cellsX_ = static_cast<int>(nx);
    cellsZ_ = static_cast<int>(nz);
    originX_ = ex > 0.0 ? minX : 0.0;
    originZ_ = ez > 0.0 ? minZ : 0.0;
    // A flat axis gets cell size 1 instead of 0, because cellX and cellZ divide by it.
    sizeX_ = ex > 0.0 ? ex / cellsX_ : 1.0;
    sizeZ_ = ez > 0.0 ? ez / cellsZ_ : 1.0;
}

// ---------------------------------------------------------------------------

SolidModel::SolidModel(std::vector<float> xyz, std::vector<std::uint32_t> corners)
    : xyz_(std::move(xyz)), corners_(std::move(corners)) {
    const std::size_t vertexCount = xyz_.size() / 3;
    auto usable = [&](const std::uint32_t* c) {
        // The numbers are checked before any vertex is read, since a number out of range would
        // read past the end of xyz_.
        if (c[0] >= vertexCount || c[1] >= vertexCount || c[2] >= vertexCount) return false;
        const float* a = vertex(c[0]);
        const float* b = vertex(c[1]);
        const float* d = vertex(c[2]);
        if (!finite3(a) || !finite3(b) || !finite3(d)) return false;
        const double e1x = double(b[0]) - a[0], e1y = double(b[1]) - a[1], e1z = double(b[2]) - a[2];
        const double e2x = double(d[0]) - a[0], e2y = double(d[1]) - a[1], e2z = double(d[2]) - a[2];
        const double nx = e1y * e2z - e1z * e2y, ny = e1z * e2x - e1x * e2z, nz = e1x * e2y - e1y * e2x;
        // The cross product of two edges is zero only when the triangle has no area as computed.
        // The edges are taken in double, so small triangles far from the origin keep their shape
        // better than in float.
        return nx != 0.0 || ny != 0.0 || nz != 0.0;
    };
    // The kept triangles move down over the ones left out, in place.
    std::size_t kept = 0;
    minX = minY = minZ = kInfinity;
    maxX = maxY = maxZ = -kInfinity;
    for (std::size_t t = 0; t + 3 <= corners_.size(); t += 3) {
        // Copied out before anything is written. Since kept never passes t, the writes only reach
        // places already read.
        const std::uint32_t c[3] = {corners_[t], corners_[t + 1], corners_[t + 2]};
        if (!usable(c)) continue;
        for (int k = 0; k < 3; ++k) {
            corners_[kept++] = c[k];
            const float* v = vertex(c[k]);
            minX = std::min(minX, double(v[0])), maxX = std::max(maxX, double(v[0]));
            minY = std::min(minY, double(v[1])), maxY = std::max(maxY, double(v[1]));
            minZ = std::min(minZ, double(v[2])), maxZ = std::max(maxZ, double(v[2]));
        }
    }
    corners_.resize(kept);
    if (corners_.empty()) {
        // Replaces the infinities left by a loop that kept nothing. The grid stays unbuilt, and
        // forEachNear returns early for such a model.
        minX = maxX = minY = maxY = minZ = maxZ = 0.0;
        return;
    }
    // Must come after the triangles have moved down, because the grid stores triangle numbers that
    // index the final corners_.
    grid_.build(triangleCount(), [&](std::size_t t) {
        const std::uint32_t* c = corners_.data() + 3 * t;
        const float* a = vertex(c[0]);
        const float* b = vertex(c[1]);
        const float* d = vertex(c[2]);
        return XZGrid::Box{std::min({a[0], b[0], d[0]}), std::max({a[0], b[0], d[0]}),
                           std::min({a[2], b[2], d[2]}), std::max({a[2], b[2], d[2]})};
    });
    // Copies compare by their corners' positions, whatever their order.
    auto key = [&](std::uint32_t t) {
        // Positions are compared instead of vertex numbers, so copies that have vertices of their
        // own are found too. Sorting the three corners makes winding and starting corner
        // irrelevant. Non-finite corners are already gone, so the comparison is a proper ordering,
        // which std::sort requires.
        std::array<std::array<float, 3>, 3> k;
        for (int i = 0; i < 3; ++i) {
            const float* v = vertex(corners_[3 * std::size_t{t} + std::size_t(i)]);
            k[std::size_t(i)] = {v[0], v[1], v[2]};
        }
        std::sort(k.begin(), k.end());
        return k;
    };
    grid_.dropDuplicates([&](std::uint32_t a, std::uint32_t b) { return key(a) < key(b); },
                         [&](std::uint32_t a, std::uint32_t b) { return key(a) == key(b); });
}

// Counts capacity rather than size, as that is what the arrays really hold after triangles were
// dropped.
std::size_t SolidModel::bytes() const {
    return xyz_.capacity() * sizeof(float) + corners_.capacity() * sizeof(std::uint32_t) + grid_.bytes();
}

std::shared_ptr<const SolidModel> SolidModel::fromModel(const Model3DS& model) {
    std::vector<float> xyz;
    std::vector<std::uint32_t> corners;
    appendTriangles(model, xyz, corners);
    return std::make_shared<const SolidModel>(std::move(xyz), std::move(corners));
}

namespace {

// A modern mesh's triangles, from its batches: once per placement (once as
// stored without), none when hidden.
void appendBatchTriangles(const MeshObject& mesh, std::vector<float>& xyz, std::vector<std::uint32_t>& corners) {
    if (mesh.hidden) return;
    // A mesh without placements still goes round once, and its positions are then copied
    // unchanged.
    const std::size_t copies = std::max<std::size_t>(1, mesh.placements.size());
    for (std::size_t copy = 0; copy < copies; ++copy) {
        for (const DrawBatch& batch : mesh.batches) {
            // Batch indices count from the batch's own first vertex, while the output is one
            // shared array, so every index is moved up by the vertices already there.
            const auto base = static_cast<std::uint32_t>(xyz.size() / 3);
            const std::size_t count = batch.positions.size() / 3;
            const float* v = batch.positions.data();
            if (!mesh.placements.empty()) {
                const Matrix4& m = mesh.placements[copy];
                for (std::size_t i = 0; i < count; ++i) {
                    const float x = v[3 * i], y = v[3 * i + 1], z = v[3 * i + 2];
                    // The matrix is stored column after column: x becomes m[0] * x + m[4] * y +
                    // m[8] * z + m[12], with the translation in the last column.
                    for (int r = 0; r < 3; ++r) xyz.push_back(m[r] * x + m[4 + r] * y + m[8 + r] * z + m[12 + r]);
                }
            } else {
                xyz.insert(xyz.end(), v, v + 3 * count);
            }
            if (batch.indices.empty()) {
                // Without indices each three vertices in turn make a triangle; one or two left
                // over are dropped, so 8 vertices give 6 corners.
                for (std::size_t i = 0; i < count / 3 * 3; ++i) corners.push_back(base + static_cast<std::uint32_t>(i));
            } else {
                for (const std::uint32_t index : batch.indices) corners.push_back(base + index);
            }
        }
    }
}

}  // namespace

void SolidModel::appendTriangles(const Model3DS& model, std::vector<float>& xyz, std::vector<std::uint32_t>& corners) {
    if (model.options.modernMeshes) {
        for (const MeshObject& mesh : model.meshes) appendBatchTriangles(mesh, xyz, corners);
        return;
    }
    // As the frame sends them: a corner needs a position and a normal.
    const auto usableOf = [](const MeshObject& mesh) { return std::min(mesh.vertices.size(), mesh.normals.size()) / 3; };
    std::size_t vertexCount = 0, cornerCount = 0;
    for (const MeshObject& mesh : model.meshes) {
        vertexCount += usableOf(mesh);
        // Only an upper bound for the reserve below: triangles with a corner out of range are
        // counted here but skipped later.
        for (const auto& [material, list] : mesh.faceGroups) cornerCount += list.size() / 3 * 3;
    }
    xyz.reserve(xyz.size() + 3 * vertexCount);
    corners.reserve(corners.size() + cornerCount);
    for (const MeshObject& mesh : model.meshes) {
        const std::size_t usable = usableOf(mesh);
        const auto base = static_cast<std::uint32_t>(xyz.size() / 3);
        xyz.insert(xyz.end(), mesh.vertices.data(), mesh.vertices.data() + 3 * usable);
        for (const auto& [material, list] : mesh.faceGroups) {
            for (std::size_t t = 0; t + 3 <= list.size(); t += 3) {
                // Has to be checked before base is added. In a mesh with 8 usable vertices, index
                // 10 would otherwise become a valid number naming vertex 2 of the next mesh.
                if (list[t] >= usable || list[t + 1] >= usable || list[t + 2] >= usable) continue;
                corners.push_back(base + list[t]);
                corners.push_back(base + list[t + 1]);
                corners.push_back(base + list[t + 2]);
            }
        }
    }
}

// ---------------------------------------------------------------------------

SolidWorld::SolidWorld(const std::vector<SolidPlacement>& placements) {
    for (const SolidPlacement& p : placements) {
        if (!p.model || p.model->empty()) continue;
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z) || !std::isfinite(p.turn)) continue;
        const SolidModel& m = *p.model;
        const double angle = p.turn * (std::numbers::pi / 180.0);
        // The x and z bounds start reversed at infinity and are filled from the corners below. A
        // turn about y leaves heights alone, so the y bounds only shift.
        Placed placed{&m, p.x, p.y, p.z, std::cos(angle), std::sin(angle), kInfinity, -kInfinity,
                      m.minY + p.y, m.maxY + p.y, kInfinity, -kInfinity};
        for (const double mx : {m.minX, m.maxX}) {
            for (const double mz : {m.minZ, m.maxZ}) {
                // The turn by +angle about y. At 90 degrees c is 0 and s is 1, so the model point
                // (1, 0) lands at (0, -1) from the placement. The queries apply the inverse, and
                // both must change together.
                const double wx = p.x + mx * placed.c + mz * placed.s;
                const double wz = p.z - mx * placed.s + mz * placed.c;
                placed.minX = std::min(placed.minX, wx), placed.maxX = std::max(placed.maxX, wx);
                placed.minZ = std::min(placed.minZ, wz), placed.maxZ = std::max(placed.maxZ, wz);
            }
        }
        // XZGrid needs finite boxes, so a placement whose bounds overflowed is left out before it
        // is stored.
        if (!std::isfinite(placed.minX) || !std::isfinite(placed.maxX) || !std::isfinite(placed.minZ) ||
            !std::isfinite(placed.maxZ))
            continue;
        // Placed holds only a raw pointer, so the owner must be kept for as long as the world
        // lives. Checking the last entry saves most repeats when equal models follow one another.
        if (keep_.empty() || keep_.back() != p.model) keep_.push_back(p.model);
        placements_.push_back(placed);
    }
    // Models placed apart from one another in the file are kept once each.
    std::sort(keep_.begin(), keep_.end());
    keep_.erase(std::unique(keep_.begin(), keep_.end()), keep_.end());
    if (placements_.empty()) return;
    grid_.build(placements_.size(), [&](std::size_t i) {
        const Placed& p = placements_[i];
        return XZGrid::Box{p.minX, p.maxX, p.minZ, p.maxZ};
    });
    scratch_.reserve(64);
}

void SolidWorld::candidates(double x0, double z0, double x1, double z1, std::vector<std::uint32_t>& out) const {
    out.clear();
    // The grid may give a placement several times and also give ones that merely share a cell. The
    // box test removes the latter, sorting and unique the former.
    grid_.forEach(x0, z0, x1, z1, [&](std::uint32_t i) {
        const Placed& p = placements_[i];
        if (x0 <= p.maxX && x1 >= p.minX && z0 <= p.maxZ && z1 >= p.minZ) out.push_back(i);
    });
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

std::optional<double> SolidWorld::groundBelow(double x, double z, double maxY) const {
    if (!std::isfinite(x) || !std::isfinite(z) || std::isnan(maxY)) return std::nullopt;
    double best = -kInfinity;
    candidates(x, z, x, z, scratch_);
    for (const std::uint32_t i : scratch_) {
        const Placed& p = placements_[i];
        // A placement wholly above maxY, or whose top is no higher than the ground already found,
        // cannot improve the answer.
        if (p.minY > maxY || p.maxY <= best) continue;
        const double dx = x - p.x, dz = z - p.z;
        const double px = p.c * dx - p.s * dz, pz = p.s * dx + p.c * dz;
        const double limit = maxY - p.y;
        p.model->forEachNear(px, pz, px, pz, [&](const float* a, const float* b, const float* c) {
            ++facesMet_;
            const double d = (double(b[2]) - c[2]) * (double(a[0]) - c[0]) + (double(c[0]) - b[0]) * (double(a[2]) - c[2]);
            if (d == 0.0) return;  // a wall, seen edge-on from above
            // Barycentric weights in the x-z plane. With a, b, c at (0, 0), (1, 0), (0, 1) and the
            // point at (0.25, 0.25), they are 0.5, 0.25 and 0.25; corner heights 0, 4 and 8 then
            // give y = 3.
            const double l1 = ((double(b[2]) - c[2]) * (px - c[0]) + (double(c[0]) - b[0]) * (pz - c[2])) / d;
            const double l2 = ((double(c[2]) - a[2]) * (px - c[0]) + (double(a[0]) - c[0]) * (pz - c[2])) / d;
            const double l3 = 1.0 - l1 - l2;
            if (l1 < -kOnTriangle || l2 < -kOnTriangle || l3 < -kOnTriangle) return;
            // Clamped to the corners' heights, so that a point just off a
            // steep face's edge does not find a height beyond the face.
            const double y = std::clamp(l1 * a[1] + l2 * b[1] + l3 * c[1], double(std::min({a[1], b[1], c[1]})),
                                        double(std::max({a[1], b[1], c[1]})));
            if (y <= limit && y + p.y > best) best = y + p.y;
        });
    }
    if (best == -kInfinity || !std::isfinite(best)) return std::nullopt;
    return best;
}

double SolidWorld::clearance(double x, double z, double feet, const SolidBody& body, double limit) const {
    // An unusable position reports no room at all, so a caller sees it as blocked and not as open
    // space.
    if (!std::isfinite(x) || !std::isfinite(z) || !std::isfinite(feet)) return 0.0;
    const double y0 = feet + body.step + kStepSkin, y1 = feet + body.eye + body.radius;
    double best = limit;
    candidates(x - limit, z - limit, x + limit, z + limit, scratch_);
    for (const std::uint32_t i : scratch_) {
        const Placed& p = placements_[i];
        if (p.minY > y1 || p.maxY < y0) continue;
        const double dx = x - p.x, dz = z - p.z;
        const P2 at{p.c * dx - p.s * dz, p.s * dx + p.c * dz};
        // The rectangle uses best, not limit, so every face found nearer narrows the search in the
        // placements that follow. Turning keeps lengths, so the same distance holds in model axes.
        p.model->forEachNear(at.x - best, at.z - best, at.x + best, at.z + best,
                             [&](const float* a, const float* b, const float* c) {
                                 ++facesMet_;
                                 if (std::max({a[1], b[1], c[1]}) < y0 - p.y || std::min({a[1], b[1], c[1]}) > y1 - p.y)
                                     return;
                                 P2 outline[8];
                                 const int n = clipToSlab(a, b, c, y0 - p.y, y1 - p.y, outline);
                                 best = std::min(best, distanceToOutline(at, outline, n));
                             });
    }
    return best;
}

bool SolidWorld::moveClear(double x0, double z0, double feet0, double x1, double z1, double feet1,
                           const SolidBody& body) const {
    if (!std::isfinite(x0) || !std::isfinite(z0) || !std::isfinite(feet0) || !std::isfinite(x1) ||
        !std::isfinite(z1) || !std::isfinite(feet1))
        return false;
    const double r = body.radius;
    const double low0 = feet0 + body.step + kStepSkin, high0 = feet0 + body.eye + r;
    const double low1 = feet1 + body.step + kStepSkin, high1 = feet1 + body.eye + r;
    // Feet may rise or fall on the way, so placements and faces are first sifted by the heights of
    // start and end together.
    const double yMin = std::min(low0, low1), yMax = std::max(high0, high1);
    candidates(std::min(x0, x1) - r, std::min(z0, z1) - r, std::max(x0, x1) + r, std::max(z0, z1) + r, scratch_);
    bool clear = true;
    for (const std::uint32_t i : scratch_) {
        const Placed& p = placements_[i];
        if (p.minY > yMax || p.maxY < yMin) continue;
        auto local = [&](double x, double z) {
            const double dx = x - p.x, dz = z - p.z;
            return P2{p.c * dx - p.s * dz, p.s * dx + p.c * dz};
        };
        const P2 a = local(x0, z0), b = local(x1, z1);
        p.model->forEachNear(std::min(a.x, b.x) - r, std::min(a.z, b.z) - r, std::max(a.x, b.x) + r,
                             std::max(a.z, b.z) + r, [&](const float* u, const float* v, const float* w) {
                                 ++facesMet_;
                                 // The grid walk cannot be stopped midway, so once a face blocks
                                 // the move the remaining visits only return.
                                 if (!clear) return;
                                 const double top = std::max({u[1], v[1], w[1]}) + p.y;
                                 const double bottom = std::min({u[1], v[1], w[1]}) + p.y;
                                 if (top < yMin || bottom > yMax) return;
                                 // The whole way, not only its end: the body
                                 // swept from a to b.
                                 P2 end[8];
                                 const int n1 = clipToSlab(u, v, w, low1 - p.y, high1 - p.y, end);
                                 const double way = distanceSegmentToOutline(a, b, end, n1);
                                 // The test for above 0 matters when the radius is 0: a path that
                                 // meets the face has way 0, which is not below r, yet must not
                                 // pass.
                                 if (way > 0.0 && way >= r) return;
                                 P2 start[8];
                                 const int n0 = clipToSlab(u, v, w, low0 - p.y, high0 - p.y, start);
                                 // With r = 0.3 and a start at 0.2, ending at 0.25 is allowed and
                                 // ending at 0.1 is not. A face outside the start's height range
                                 // gives infinity here, so it blocks like any face that was not
                                 // close before.
                                 const double d0 = distanceToOutline(a, start, n0);
                                 // Only a face already that close may be met,
                                 // and only ending no nearer than it was: a
                                 // start too close to a wall, or inside one,
                                 // never traps the eye.
                                 if (!(d0 < r) || distanceToOutline(b, end, n1) < d0 - kCloserSkin) clear = false;
                             });
        if (!clear) return false;
    }
    return true;
}

// ---------------------------------------------------------------------------

std::shared_ptr<const SolidModel> SolidModelCache::get(const Model3DS& model) {
    // A first request inserts an empty slot, which is then filled through the reference; later
    // ones return the same shared model. The key is the address alone, so changed contents go
    // unnoticed.
    std::shared_ptr<const SolidModel>& slot = models_[&model];
    if (!slot) slot = SolidModel::fromModel(model);
    return slot;
}

void SolidModelCache::keepOnly(const std::vector<const Model3DS*>& inUse) {
    // Compares addresses only and never reads the models, so entries whose model is already
    // destroyed can be dropped. A world built earlier still holds its own share of the solid
    // model.
    std::erase_if(models_, [&](const auto& entry) {
        return std::find(inUse.begin(), inUse.end(), entry.first) == inUse.end();
    });
}
