// The placed models as solid matter for the walker: per model, in its own
// axes, a grid over the x-z plane holding the triangles the frame draws
// (two-sided; zero-area and non-finite ones dropped), built once and shared
// by every placement of that model; a placement adds its translation, its
// turn about y and its world bounds. Queries are moved into each model's
// axes. No GL: a model's triangles are copied out of its arrays once.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "app/walk/body.h"

struct Model3DS;


// A uniform grid over the x-z plane of items with x-z boxes. Bounded
// whatever the input: a cell for about kItemsPerCell items, at most kMaxCells
// (kMaxCellsPerAxis along one axis, so a long strip still gets square
// cells), an item over more than kMaxCellsPerItem
// cells kept in one list that every query meets, and a query visits only
// the cells of its rectangle clamped to the grid.
class XZGrid {
public:
    static constexpr int kMaxCellsPerAxis = 16384;
    static constexpr double kMaxCells = 4194304.0;
    // Items to a cell on average: fewer cells hold fewer copies of the items
    // that cross cell borders (the grid of the 2.6 M triangle benchmark
    // model then takes less room than the model's own mesh), and a query
    // still meets only a few items.
    static constexpr double kItemsPerCell = 4.0;
    static constexpr long kMaxCellsPerItem = 16;
    // Items whose middles are sampled to place the grid (see size()).
    static constexpr std::size_t kSample = 4096;
    // A cell or the large list holding more items than this is searched for
    // copies of one item by dropDuplicates.
    static constexpr std::size_t kCrowded = 32;

    struct Box {
        double minX, maxX, minZ, maxZ;
    };
    // `boxOf(i)` gives item i's box (finite). The grid covers where most
    // items are; an item beyond it goes into the border cells, which a query
    // beyond it meets too, so no item is lost however far out it lies.
    template <class BoxOf>
    void build(std::size_t count, BoxOf&& boxOf);

    // In crowded cells and the large list, keeps one of each run of items
    // `same` says are copies (after sorting them by `less`): a heap of one
    // triangle repeated a million times is searched as one.
    template <class Less, class Same>
    void dropDuplicates(Less&& less, Same&& same);

    // Calls `visit(item)` for the items of every cell the rectangle meets and
    // for the large items; an item may come more than once.
    template <class Visit>
    void forEach(double x0, double z0, double x1, double z1, Visit&& visit) const;

    std::size_t bytes() const {
        return (cellStart_.capacity() + cellItems_.capacity() + large_.capacity()) * sizeof(std::uint32_t);
    }

private:
    int cellX(double x) const;
    int cellZ(double z) const;
    void size(const std::vector<Box>& sample, std::size_t count);

    double originX_ = 0.0, originZ_ = 0.0;  // the grid's lower corner
    double sizeX_ = 1.0, sizeZ_ = 1.0;      // a cell's size along x and z
    int cellsX_ = 1, cellsZ_ = 1;
    std::vector<std::uint32_t> cellStart_;  // cellsX_ * cellsZ_ + 1 offsets into cellItems_
    std::vector<std::uint32_t> cellItems_;  // item numbers, cell after cell
    std::vector<std::uint32_t> large_;      // items over too many cells
};

// A surface this much above the highest step still counts as a step, and
// a face reaching no higher than that is not in the body's way: a step
// written as exactly STEP high, or a stair whose next riser but one ends
// exactly STEP above the feet, read into floats, is taken.
inline constexpr double kStepSkin = 1e-4;

// One model's triangles in its own axes, with a uniform x-z grid over them.
class SolidModel {
public:
    // `xyz` holds x, y, z per vertex; `corners` three vertex numbers per
    // triangle. Triangles naming a missing vertex, with a non-finite corner
    // or of zero area are left out.
    SolidModel(std::vector<float> xyz, std::vector<std::uint32_t> corners);

    // The triangles `model` draws: each mesh's face groups, corners that have
    // a position and a normal, as the frame sends them (appendTriangles).
    static std::shared_ptr<const SolidModel> fromModel(const Model3DS& model);
    // Those triangles in model units, appended to `xyz` (x, y, z per vertex)
    // and `corners` (three vertex numbers per triangle). With modernMeshes
    // they come from the batches: a hidden mesh is left out and a placed one
    // is there once per placement.
    static void appendTriangles(const Model3DS& model, std::vector<float>& xyz, std::vector<std::uint32_t>& corners);

    std::size_t triangleCount() const { return corners_.size() / 3; }
    std::size_t bytes() const;  // held by this model's arrays
    bool empty() const { return corners_.empty(); }
    // Bounds of the kept triangles (meaningless when empty).
    double minX = 0.0, maxX = 0.0, minY = 0.0, maxY = 0.0, minZ = 0.0, maxZ = 0.0;

    // Calls `visit(const float* a, const float* b, const float* c)` for every
    // triangle whose x-z box may meet the rectangle; a triangle may come more
    // than once. Visits at most the grid's cells and its large triangles.
    template <class Visit>
    void forEachNear(double x0, double z0, double x1, double z1, Visit&& visit) const;

private:
    const float* vertex(std::uint32_t v) const { return xyz_.data() + 3 * std::size_t{v}; }

    std::vector<float> xyz_;
    std::vector<std::uint32_t> corners_;  // three per kept triangle
    XZGrid grid_;
};

// One placement: a model, turned `turn` degrees about y then moved to (x, y, z),
// as the frame draws it.
struct SolidPlacement {
    std::shared_ptr<const SolidModel> model;
    double x = 0.0, y = 0.0, z = 0.0;
    double turn = 0.0;
};

// Every placed model in world axes. Its queries share one scratch list:
// one thread at a time.
class SolidWorld {
public:
    explicit SolidWorld(const std::vector<SolidPlacement>& placements);

    // The height of the highest surface at (x, z) no higher than `maxY`; none
    // when no triangle lies under that point. Walls (faces seen edge-on from
    // above) are not surfaces.
    std::optional<double> groundBelow(double x, double z, double maxY) const;

    // The nearest horizontal distance, up to `limit`, from the vertical line
    // through (x, z) to the faces within the body's height when its feet are
    // at `feet` (from `step` above the feet to `radius` above the eye).
    double clearance(double x, double z, double feet, const SolidBody& body, double limit) const;

    // Whether the body may move straight from (x0, z0), feet at feet0, to
    // (x1, z1), feet at feet1: no face within its height comes closer than
    // `radius` anywhere on the way (so none is passed through), unless it
    // was already that close at the start and is no nearer at the end.
    bool moveClear(double x0, double z0, double feet0, double x1, double z1, double feet1,
                   const SolidBody& body) const;

    std::size_t placementCount() const { return placements_.size(); }
    // Faces the queries so far have met, a face met twice counted twice:
    // what a query costs, for the tests and the benchmarks.
    std::size_t facesMet() const { return facesMet_; }

private:
    struct Placed {
        const SolidModel* model;
        double x, y, z;
        double c, s;  // cosine and sine of the turn
        double minX, maxX, minY, maxY, minZ, maxZ;  // world bounds
    };
    // Placements whose world box meets the rectangle, each once.
    void candidates(double x0, double z0, double x1, double z1, std::vector<std::uint32_t>& out) const;

    std::vector<std::shared_ptr<const SolidModel>> keep_;  // owners of the models placed
    std::vector<Placed> placements_;
    XZGrid grid_;
    mutable std::vector<std::uint32_t> scratch_;  // candidate lists, reused between queries
    mutable std::size_t facesMet_ = 0;
};

// Solid models by the model they were made from, so that a layout edit
// builds only the models it has not met. A model whose contents change in
// place (a reload into the same address) must be forgotten first.
class SolidModelCache {
public:
    std::shared_ptr<const SolidModel> get(const Model3DS& model);
    void forget(const Model3DS* model) { models_.erase(model); }
    void clear() { models_.clear(); }
    // Drops every model but those given: models gone from the library must
    // not be found again should a new one be allocated at the same address.
    void keepOnly(const std::vector<const Model3DS*>& inUse);
    std::size_t size() const { return models_.size(); }

private:
    std::unordered_map<const Model3DS*, std::shared_ptr<const SolidModel>> models_;
};

// ---------------------------------------------------------------------------

inline int XZGrid::cellX(double x) const {
    const double at = (x - originX_) / sizeX_;
    if (!(at > 0.0)) return 0;  // NaN too
    if (at >= static_cast<double>(cellsX_ - 1)) return cellsX_ - 1;
    return static_cast<int>(at);
}

inline int XZGrid::cellZ(double z) const {
    const double at = (z - originZ_) / sizeZ_;
    if (!(at > 0.0)) return 0;
    if (at >= static_cast<double>(cellsZ_ - 1)) return cellsZ_ - 1;
    return static_cast<int>(at);
}

template <class BoxOf>
void XZGrid::build(std::size_t count, BoxOf&& boxOf) {
    std::vector<Box> sample;
    const std::size_t stride = count / kSample + 1;
    sample.reserve(count / stride + 1);
    for (std::size_t i = 0; i < count; i += stride) sample.push_back(boxOf(i));
    size(sample, count);
    const std::size_t cells = std::size_t(cellsX_) * std::size_t(cellsZ_);
    cellStart_.assign(cells + 1, 0);
    cellItems_.clear();
    large_.clear();
    auto span = [&](std::size_t i, int& x0, int& x1, int& z0, int& z1) {
        const Box b = boxOf(i);
        x0 = cellX(b.minX), x1 = cellX(b.maxX), z0 = cellZ(b.minZ), z1 = cellZ(b.maxZ);
        return long(x1 - x0 + 1) * long(z1 - z0 + 1) <= kMaxCellsPerItem;
    };
    int x0, x1, z0, z1;
    for (std::size_t i = 0; i < count; ++i) {
        if (!span(i, x0, x1, z0, z1)) {
            large_.push_back(static_cast<std::uint32_t>(i));
            continue;
        }
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) ++cellStart_[std::size_t(z) * std::size_t(cellsX_) + std::size_t(x) + 1];
    }
    for (std::size_t c = 0; c < cells; ++c) cellStart_[c + 1] += cellStart_[c];
    cellItems_.resize(cellStart_[cells]);
    std::vector<std::uint32_t> next(cellStart_.begin(), cellStart_.end() - 1);
    for (std::size_t i = 0; i < count; ++i) {
        if (!span(i, x0, x1, z0, z1)) continue;
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x)
                cellItems_[next[std::size_t(z) * std::size_t(cellsX_) + std::size_t(x)]++] = static_cast<std::uint32_t>(i);
    }
}

template <class Less, class Same>
void XZGrid::dropDuplicates(Less&& less, Same&& same) {
    auto thin = [&](std::uint32_t* first, std::uint32_t* last) {
        if (std::size_t(last - first) <= kCrowded) return last;
        std::sort(first, last, less);
        return std::unique(first, last, same);
    };
    large_.resize(std::size_t(thin(large_.data(), large_.data() + large_.size()) - large_.data()));
    std::size_t kept = 0;
    const std::size_t cells = cellStart_.empty() ? 0 : cellStart_.size() - 1;
    for (std::size_t c = 0; c < cells; ++c) {
        std::uint32_t* first = cellItems_.data() + cellStart_[c];
        std::uint32_t* last = thin(first, cellItems_.data() + cellStart_[c + 1]);
        cellStart_[c] = static_cast<std::uint32_t>(kept);
        std::uint32_t* to = cellItems_.data() + kept;
        if (to != first) std::copy(first, last, to);  // only once something was dropped
        kept += std::size_t(last - first);
    }
    if (cells > 0) cellStart_[cells] = static_cast<std::uint32_t>(kept);
    cellItems_.resize(kept);
    cellItems_.shrink_to_fit();
}

template <class Visit>
void XZGrid::forEach(double x0, double z0, double x1, double z1, Visit&& visit) const {
    if (cellStart_.empty()) return;
    const int ix0 = cellX(x0), ix1 = cellX(x1), iz0 = cellZ(z0), iz1 = cellZ(z1);
    for (int iz = iz0; iz <= iz1; ++iz) {
        const std::size_t row = std::size_t(iz) * std::size_t(cellsX_);
        for (std::size_t k = cellStart_[row + std::size_t(ix0)]; k < cellStart_[row + std::size_t(ix1) + 1]; ++k)
            visit(cellItems_[k]);
    }
    for (const std::uint32_t i : large_) visit(i);
}

template <class Visit>
void SolidModel::forEachNear(double x0, double z0, double x1, double z1, Visit&& visit) const {
    if (corners_.empty()) return;
    if (!(x0 <= maxX && x1 >= minX && z0 <= maxZ && z1 >= minZ)) return;  // NaN misses too
    grid_.forEach(x0, z0, x1, z1, [&](std::uint32_t t) {
        const std::uint32_t* c = corners_.data() + 3 * std::size_t{t};
        visit(vertex(c[0]), vertex(c[1]), vertex(c[2]));
    });
}
