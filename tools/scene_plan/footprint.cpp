#include "tools/scene_plan/footprint.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "model/chunk_ids.h"
#include "model/chunk_stream.h"
#include "platform/file_bytes.h"

namespace plan {

namespace {

// Valid files nest three walks deep (the file, an object, its face list).
constexpr int kMaxDepth = 16;
constexpr std::size_t kVertexBytes = 12;  // f32 x, y, z
constexpr std::size_t kFaceBytes = 8;     // u16 a, b, c, flags

bool isEntered(std::uint16_t id) {
    return id == chunkValue(ChunkId::Main) || id == chunkValue(ChunkId::Editor) ||
           id == chunkValue(ChunkId::TriangleMesh);
}

float loadF32(const unsigned char* at) {
    float value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

class Walk {
public:
    explicit Walk(ChunkStream& stream) : stream_(stream) {}

    // The chunks from the current position up to `end`. A chunk shorter than
    // its own header ends the walk it is in, as it ends the loader's.
    void chunks(std::int64_t end, bool inObject, int depth) {
        if (depth >= kMaxDepth) return;
        while (!cut_ && stream_.tell() >= 0 && stream_.tell() < end && stream_.remaining() > 0) {
            const std::int64_t start = stream_.tell();
            ChunkHeader header;
            if (!stream_.readHeader(header)) {  // a few bytes too few for a header
                cut_ = true;
                return;
            }
            if (isEntered(header.id)) continue;
            if (header.length < kChunkHeaderSize) return;
            const std::int64_t chunkEnd = start + header.length;
            if (chunkEnd > static_cast<std::int64_t>(stream_.size())) {
                cut_ = true;
                return;
            }
            if (header.id == chunkValue(ChunkId::Object) && !inObject) {
                skipName(chunkEnd);
                chunks(chunkEnd, true, depth + 1);
            } else if (header.id == chunkValue(ChunkId::VertexList) && inObject) {
                vertices();
            } else if (header.id == chunkValue(ChunkId::FaceList) && inObject) {
                // Past the triangles to the face list's own sub-chunks.
                std::uint16_t count;
                if (stream_.read(count)) stream_.records(count, kFaceBytes);
                chunks(chunkEnd, true, depth + 1);
            }
            if (stream_.failed()) {  // a list ran past the end of the file
                cut_ = true;
                return;
            }
            // As the loader: on to the chunk's end, never back over bytes read.
            stream_.seek(std::max(chunkEnd, stream_.furthestRead()));
        }
    }

    bool cut() const { return cut_; }
    bool any() const { return any_; }
    const Box& box() const { return box_; }

private:
    // An object's name: up to its zero byte, within the chunk.
    void skipName(std::int64_t chunkEnd) {
        for (int c = 1; c != 0 && stream_.tell() >= 0 && stream_.tell() < chunkEnd;) c = stream_.byte();
    }

    void vertices() {
        std::uint16_t count;
        if (!stream_.read(count)) return;
        const auto bytes = stream_.records(count, kVertexBytes);
        for (std::size_t i = 0; i < bytes.size() / kVertexBytes; ++i) {
            const unsigned char* at = bytes.data() + i * kVertexBytes;
            const double x = loadF32(at);
            const double z = -static_cast<double>(loadF32(at + 4));  // the model's z is the file's -y
            if (!std::isfinite(x) || !std::isfinite(z)) continue;
            if (!any_) box_ = {x, z, x, z};
            box_ = {std::min(box_.minX, x), std::min(box_.minZ, z), std::max(box_.maxX, x), std::max(box_.maxZ, z)};
            any_ = true;
        }
    }

    ChunkStream& stream_;
    Box box_;
    bool any_ = false;
    bool cut_ = false;
};

}  // namespace

Footprint readFootprint(std::span<const unsigned char> bytes) {
    if (bytes.empty()) return {Footprint::Status::Empty, {}};
    ChunkStream stream(bytes.data(), bytes.size());
    ChunkHeader root;
    if (!stream.readHeader(root) || root.id != chunkValue(ChunkId::Main)) return {Footprint::Status::NotValid, {}};
    // A file shorter than its root chunk says has lost its end, perhaps
    // exactly between two chunks, where the walk alone would not notice.
    if (root.length > bytes.size()) return {Footprint::Status::Truncated, {}};
    // The loader walks nothing of a file whose root length is zero or less
    // as a signed number; otherwise it walks on to the end of the file, and
    // takes up the walk again after a chunk shorter than its header. Each
    // pass reads at least one header.
    Walk walk(stream);
    if (static_cast<std::int32_t>(root.length) > 0) {
        while (!walk.cut() && stream.remaining() > 0) walk.chunks(static_cast<std::int64_t>(stream.size()), false, 0);
    }
    if (walk.cut()) return {Footprint::Status::Truncated, {}};
    if (!walk.any()) return {Footprint::Status::NoVertices, {}};
    return {Footprint::Status::Read, walk.box()};
}

Footprint readFootprintFile(const std::string& path) {
    const platform::FileBytes file(path);
    switch (file.status()) {
        case platform::FileBytes::Status::Read: break;
        case platform::FileBytes::Status::Empty: return {Footprint::Status::Empty, {}};
        case platform::FileBytes::Status::OpenFailed:
        case platform::FileBytes::Status::ReadFailed: return {Footprint::Status::CouldNotOpen, {}};
    }
    return readFootprint({file.data(), file.size()});
}

std::string describe(Footprint::Status status) {
    switch (status) {
        case Footprint::Status::Read: return "";
        case Footprint::Status::CouldNotOpen: return "cannot be opened";
        case Footprint::Status::Empty: return "is empty";
        case Footprint::Status::NotValid: return "is not a 3DS file";
        case Footprint::Status::Truncated: return "is cut short";
        case Footprint::Status::NoVertices: return "holds no vertices";
    }
    return "";
}

}  // namespace plan
