// Reading the keyframer's nodes and placing meshes by their first keys, the
// way the format's own library places them:
//   parent · T(position) · R(−angle, axis) · S(scale) · [X] · T(−pivot) · M⁻¹
// where M is the mesh matrix (the mesh's own axes, which took its vertices to
// where they are stored) and X mirrors x. The mirror stands for a reflection
// that M holds and the node's keys do not: it is there when the determinants
// of M and of the first node's matrix differ in sign. Files that mirror
// through a negative scale in a parent node need none; an unconditional
// mirror wherever det(M) < 0 would turn such meshes inside out. The pivot is
// a point of the mesh's own axes, so it is taken off before the mirror.
#include "model/keyframer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>

#include "model/chunk_ids.h"

namespace keyframer {
namespace {

enum : std::uint16_t {
    kFirstNodeKind = 0xB001,  // ambient light node
    kLastNodeKind = 0xB007,   // spotlight node
    kNodeHeader = 0xB010,     // name; u16 flags, u16 flags; u16 parent id
    kInstanceName = 0xB011,
    kPivot = 0xB013,          // f32 x, y, z
    kPositionTrack = 0xB020,  // keys of f32 x, y, z
    kRotationTrack = 0xB021,  // keys of f32 angle, axis x, y, z
    kScaleTrack = 0xB022,     // keys of f32 x, y, z
    kNodeId = 0xB030,         // u16
};

// A key's flags say which of five optional f32 values follow its header:
// tension, continuity, bias, ease to, ease from, one bit each.
constexpr unsigned kKeyOptionalFields = 5;
// A track: u16 flags, two unused u32 words, u32 key count.
constexpr std::size_t kTrackHeaderBytes = 14;
// A key: u32 frame, u16 flags.
constexpr std::size_t kKeyHeaderBytes = 6;
// Hierarchies in real files nest a few levels; a deeper one is hostile.
constexpr int kMaxNodeDepth = 128;
// The first node of a mesh reproduces its vertices when none moves further
// than this fraction of the model's bounds (their diagonal).
constexpr double kReproduceFraction = 0.001;
// The vertices of all copies together, beyond which the keyframer is not
// used: each copy is checked and framed vertex by vertex, and drawn every
// frame. Far more than any real model's; a file of a few megabytes could
// otherwise name one large mesh from millions of nodes.
constexpr std::uint64_t kMaxPlacedVertices = std::uint64_t{1} << 26;

// Bytes [pos, end) of the contents; nothing read past `end`.
struct Reader {
    const unsigned char* data;
    std::size_t pos;
    std::size_t end;

    bool has(std::size_t n) const { return n <= end - pos; }
    template <typename T>
    bool read(T& value) {
        if (!has(sizeof value)) return false;
        std::memcpy(&value, data + pos, sizeof value);
        pos += sizeof value;
        return true;
    }
    template <std::size_t N>
    bool floats(std::array<float, N>& out) {
        if (!has(N * sizeof(float))) return false;
        std::memcpy(out.data(), data + pos, N * sizeof(float));
        pos += N * sizeof(float);
        return true;
    }
    // Up to its zero byte, kMaxNameBytes kept, as the mesh names are read.
    std::string name() {
        std::string text;
        while (pos < end) {
            const unsigned char c = data[pos++];
            if (c == 0) break;
            if (text.size() < kMaxNameBytes) text.push_back(static_cast<char>(c));
        }
        return text;
    }
};

// Calls visit(id, reader over the sub-chunk's contents) for each sub-chunk of
// [from, to). A chunk running past `to` is cut there; a length below the
// header's own size ends the list.
template <typename Visit>
void forEachChunk(const Reader& range, Visit visit) {
    Reader at = range;
    while (at.has(kChunkHeaderSize)) {
        std::uint16_t id = 0;
        std::uint32_t length = 0;
        at.read(id);
        at.read(length);
        if (length < kChunkHeaderSize) return;
        const std::size_t contents = length - kChunkHeaderSize;
        const std::size_t stop = at.has(contents) ? at.pos + contents : at.end;
        visit(id, Reader{at.data, at.pos, stop});
        at.pos = stop;
    }
}

// The values of a track's first key, when the whole key is there.
template <std::size_t N>
void readFirstKey(Reader track, std::array<float, N>& out) {
    std::uint32_t keys = 0;
    if (!track.has(kTrackHeaderBytes)) return;
    track.pos += kTrackHeaderBytes - sizeof keys;  // flags, two unused words
    track.read(keys);
    if (keys == 0 || !track.has(kKeyHeaderBytes)) return;
    track.pos += sizeof(std::uint32_t);  // frame
    std::uint16_t flags = 0;
    track.read(flags);
    for (unsigned bit = 0; bit < kKeyOptionalFields; ++bit) {
        if ((flags & (1u << bit)) == 0) continue;
        if (!track.has(sizeof(float))) return;
        track.pos += sizeof(float);
    }
    std::array<float, N> values;
    if (track.floats(values)) out = values;
}

Node readNode(std::uint16_t kind, std::uint16_t ordinal, const Reader& contents) {
    Node node;
    node.kind = kind;
    node.id = ordinal;
    forEachChunk(contents, [&](std::uint16_t id, Reader r) {
        switch (id) {
            case kNodeHeader: {
                node.name = r.name();
                std::uint16_t flags1 = 0, flags2 = 0, parent = kNoParent;
                if (r.read(flags1) && r.read(flags2) && r.read(parent)) node.parent = parent;
                break;
            }
            case kInstanceName: node.instance = r.name(); break;
            case kPivot: r.floats(node.pivot); break;
            case kNodeId: r.read(node.id); break;
            case kPositionTrack: readFirstKey(r, node.position); break;
            case kRotationTrack: readFirstKey(r, node.rotation); break;
            case kScaleTrack: readFirstKey(r, node.scale); break;
            default: break;
        }
    });
    return node;
}

// 4 x 4 affine matrices, rows first, in doubles while they are built.
using Mat = std::array<double, 16>;

constexpr Mat kIdentity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

Mat multiply(const Mat& a, const Mat& b) {
    Mat out{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) sum += a[4 * r + k] * b[4 * k + c];
            out[4 * r + c] = sum;
        }
    return out;
}

Mat translation(double x, double y, double z) {
    Mat m = kIdentity;
    m[3] = x, m[7] = y, m[11] = z;
    return m;
}

Mat scaling(double x, double y, double z) {
    Mat m = kIdentity;
    m[0] = x, m[5] = y, m[10] = z;
    return m;
}

// By `angle` radians about `axis`, right-handed; no turn about a zero axis.
Mat rotation(double angle, double x, double y, double z) {
    const double length = std::sqrt(x * x + y * y + z * z);
    if (!(length > 0.0) || !std::isfinite(length)) return kIdentity;
    x /= length, y /= length, z /= length;
    const double c = std::cos(angle), s = std::sin(angle), t = 1.0 - c;
    return {t * x * x + c,     t * x * y - s * z, t * x * z + s * y, 0,
            t * x * y + s * z, t * y * y + c,     t * y * z - s * x, 0,
            t * x * z - s * y, t * y * z + s * x, t * z * z + c,     0,
            0,                 0,                 0,                 1};
}

double determinant3(const Mat& m) {
    return m[0] * (m[5] * m[10] - m[6] * m[9]) - m[1] * (m[4] * m[10] - m[6] * m[8]) +
           m[2] * (m[4] * m[9] - m[5] * m[8]);
}

std::optional<Mat> inverseAffine(const Mat& m) {
    const double det = determinant3(m);
    if (det == 0.0 || !std::isfinite(det)) return std::nullopt;
    Mat inv = kIdentity;
    inv[0] = (m[5] * m[10] - m[6] * m[9]) / det;
    inv[1] = (m[2] * m[9] - m[1] * m[10]) / det;
    inv[2] = (m[1] * m[6] - m[2] * m[5]) / det;
    inv[4] = (m[6] * m[8] - m[4] * m[10]) / det;
    inv[5] = (m[0] * m[10] - m[2] * m[8]) / det;
    inv[6] = (m[2] * m[4] - m[0] * m[6]) / det;
    inv[8] = (m[4] * m[9] - m[5] * m[8]) / det;
    inv[9] = (m[1] * m[8] - m[0] * m[9]) / det;
    inv[10] = (m[0] * m[5] - m[1] * m[4]) / det;
    for (int r = 0; r < 3; ++r)
        inv[4 * r + 3] = -(inv[4 * r] * m[3] + inv[4 * r + 1] * m[7] + inv[4 * r + 2] * m[11]);
    return inv;
}

// The mesh matrix as stored: the x, y and z axes, then the origin.
Mat meshMatrix(const MeshObject& mesh) {
    const auto& f = mesh.meshMatrix;
    return {f[0], f[3], f[6], f[9], f[1], f[4], f[7], f[10], f[2], f[5], f[8], f[11], 0, 0, 0, 1};
}

Mat nodeMatrix(const Node& n) {
    return multiply(multiply(translation(n.position[0], n.position[1], n.position[2]),
                             rotation(-double{n.rotation[0]}, n.rotation[1], n.rotation[2], n.rotation[3])),
                    scaling(n.scale[0], n.scale[1], n.scale[2]));
}

// The node matrices including their parents'; none for a node whose parents
// make a cycle or nest deeper than kMaxNodeDepth. A parent id that names no
// node makes the node a root.
class Hierarchy {
public:
    explicit Hierarchy(const std::vector<Node>& nodes) : nodes_(nodes), state_(nodes.size(), State::Unknown) {
        std::map<std::uint16_t, int> byId;
        for (std::size_t i = 0; i < nodes.size(); ++i) byId.emplace(nodes[i].id, static_cast<int>(i));
        parent_.assign(nodes.size(), -1);
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            if (nodes[i].parent == kNoParent) continue;
            const auto found = byId.find(nodes[i].parent);
            if (found != byId.end()) parent_[i] = found->second;
        }
        world_.resize(nodes.size());
        depth_.assign(nodes.size(), 0);
    }

    std::optional<Mat> world(int node) {
        std::vector<int> chain;
        int at = node;
        while (at >= 0 && state_[at] == State::Unknown) {
            state_[at] = State::Visiting;
            chain.push_back(at);
            at = parent_[at];
        }
        bool bad = at >= 0 && state_[at] != State::Done;  // a cycle, or a chain already refused
        Mat base = at >= 0 && !bad ? world_[at] : kIdentity;
        int depth = at >= 0 && !bad ? depth_[at] + 1 : 0;
        for (auto k = chain.rbegin(); k != chain.rend(); ++k, ++depth) {
            bad = bad || depth >= kMaxNodeDepth;
            if (bad) {
                state_[*k] = State::Refused;
                continue;
            }
            base = multiply(base, nodeMatrix(nodes_[*k]));
            world_[*k] = base;
            depth_[*k] = depth;
            state_[*k] = State::Done;
        }
        if (state_[node] != State::Done) return std::nullopt;
        return world_[node];
    }

private:
    enum class State { Unknown, Visiting, Done, Refused };
    const std::vector<Node>& nodes_;
    std::vector<State> state_;
    std::vector<int> parent_;
    std::vector<Mat> world_;
    std::vector<int> depth_;
};

// A placement in file axes as one in model axes, where a file point (x, y, z)
// is stored as s · (x, z, −y): P' = s C · P · (s C)⁻¹ with C that turn.
Matrix4 toModelAxes(const Mat& p, float scale) {
    // Rows and columns of p in model order: model axis i is file axis
    // axis[i] with sign sign[i].
    constexpr int axis[3] = {0, 2, 1};
    constexpr double sign[3] = {1.0, 1.0, -1.0};
    Matrix4 out{};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            out[4 * c + r] = static_cast<float>(sign[r] * sign[c] * p[4 * axis[r] + axis[c]]);
        out[12 + r] = static_cast<float>(sign[r] * p[4 * axis[r] + 3] * scale);
    }
    out[15] = 1.0f;
    return out;
}

std::array<float, 3> placePoint(const Matrix4& m, const float* v) {
    return {m[0] * v[0] + m[4] * v[1] + m[8] * v[2] + m[12], m[1] * v[0] + m[5] * v[1] + m[9] * v[2] + m[13],
            m[2] * v[0] + m[6] * v[1] + m[10] * v[2] + m[14]};
}

// The stored vertices a mesh draws, as its batches hold them (a vertex may
// come more than once): `visit` gets each point and says whether to go on.
template <typename Visit>
void forEachPoint(const MeshObject& mesh, Visit visit) {
    for (const DrawBatch& batch : mesh.batches)
        for (std::size_t i = 0; i + 3 <= batch.positions.size(); i += 3)
            if (!visit(batch.positions.data() + i)) return;
}

std::size_t pointCount(const MeshObject& mesh) {
    std::size_t count = 0;
    for (const DrawBatch& batch : mesh.batches) count += batch.positions.size() / 3;
    return count;
}

// The largest distance a placement moves one of the mesh's stored vertices,
// infinite when a placed vertex is not a finite point.
double largestMove(const MeshObject& mesh, const Matrix4& placement) {
    double largest = 0.0;
    forEachPoint(mesh, [&](const float* v) {
        const auto placed = placePoint(placement, v);
        const double dx = double{placed[0]} - v[0], dy = double{placed[1]} - v[1], dz = double{placed[2]} - v[2];
        const double move = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (!std::isfinite(move)) {
            largest = std::numeric_limits<double>::infinity();
            return false;
        }
        largest = std::max(largest, move);
        return true;
    });
    return largest;
}

bool placesFinitely(const MeshObject& mesh, const Matrix4& placement) {
    bool finite = true;
    forEachPoint(mesh, [&](const float* v) {
        const auto placed = placePoint(placement, v);
        finite = std::isfinite(placed[0]) && std::isfinite(placed[1]) && std::isfinite(placed[2]);
        return finite;
    });
    return finite;
}

}  // namespace

std::vector<Node> readNodes(std::span<const unsigned char> contents) {
    std::vector<Node> nodes;
    forEachChunk(Reader{contents.data(), 0, contents.size()}, [&](std::uint16_t id, Reader r) {
        if (id < kFirstNodeKind || id > kLastNodeKind) return;
        nodes.push_back(readNode(id, static_cast<std::uint16_t>(nodes.size()), r));
    });
    return nodes;
}

Placing place(const Model3DS& model, const std::vector<Node>& nodes) {
    Placing result;
    result.placements.resize(model.meshes.size());
    std::map<std::string, std::size_t> meshByName;
    for (std::size_t m = 0; m < model.meshes.size(); ++m) meshByName.emplace(model.meshes[m].name, m);
    std::vector<std::vector<int>> nodesOf(model.meshes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        if (nodes[i].kind != kObjectNode) continue;
        const auto found = meshByName.find(nodes[i].name);
        if (found != meshByName.end()) nodesOf[found->second].push_back(static_cast<int>(i));
    }

    std::uint64_t placedVertices = 0;
    for (std::size_t m = 0; m < model.meshes.size(); ++m)
        if (nodesOf[m].size() > 1) placedVertices += nodesOf[m].size() * pointCount(model.meshes[m]);
    if (placedVertices > kMaxPlacedVertices) return {};

    const double dx = double{model.maxX} - model.minX, dy = double{model.maxY} - model.minY;
    const double dz = double{model.maxZ} - model.minZ;
    const double tolerance = kReproduceFraction * std::sqrt(dx * dx + dy * dy + dz * dz);

    Hierarchy hierarchy(nodes);
    for (std::size_t m = 0; m < model.meshes.size(); ++m) {
        if (nodesOf[m].empty()) continue;
        const MeshObject& mesh = model.meshes[m];
        const auto inverse = inverseAffine(meshMatrix(mesh));
        if (!inverse) return {};
        std::vector<Matrix4> placements;
        bool mirror = false;
        for (const int n : nodesOf[m]) {
            const auto world = hierarchy.world(n);
            if (!world) return {};
            if (placements.empty()) mirror = (determinant3(meshMatrix(mesh)) < 0.0) != (determinant3(*world) < 0.0);
            const Node& node = nodes[static_cast<std::size_t>(n)];
            Mat local = multiply(translation(-double{node.pivot[0]}, -double{node.pivot[1]}, -double{node.pivot[2]}),
                                 *inverse);
            if (mirror) local = multiply(scaling(-1.0, 1.0, 1.0), local);
            placements.push_back(toModelAxes(multiply(*world, local), model.scale));
            if (!placesFinitely(mesh, placements.back())) return {};
        }
        if (!(largestMove(mesh, placements.front()) <= tolerance)) return {};
        if (placements.size() > 1) result.placements[m] = std::move(placements);
    }
    result.trusted = true;
    return result;
}

void applyKeyframer(Model3DS& model, std::span<const unsigned char> contents) {
    Placing placing = place(model, readNodes(contents));
    if (!placing.trusted) return;
    for (std::size_t m = 0; m < model.meshes.size(); ++m) {
        MeshObject& mesh = model.meshes[m];
        if (placing.placements[m].empty()) continue;
        mesh.placements = std::move(placing.placements[m]);
        for (const Matrix4& placement : mesh.placements) {
            forEachPoint(mesh, [&](const float* v) {
                const auto p = placePoint(placement, v);
                model.minX = std::min(model.minX, p[0]), model.maxX = std::max(model.maxX, p[0]);
                model.minY = std::min(model.minY, p[1]), model.maxY = std::max(model.maxY, p[1]);
                model.minZ = std::min(model.minZ, p[2]), model.maxZ = std::max(model.maxZ, p[2]);
                return true;
            });
        }
    }
}

}  // namespace keyframer
