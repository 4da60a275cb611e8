// The walk over a model file's chunk tree: meshes, materials and the bounding
// box. It prints nothing; the loading driver reports the outcome. Every walk
// ends: a chunk shorter than its own header ends the walk it is in, the
// stream never moves back over bytes already read (only over bytes a seek
// passed), and nesting is capped.
#include <GL/gl.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "model/chunk_ids.h"
#include "model/chunk_stream.h"
#include "model/keyframer.h"
#include "model/mesh_finisher.h"
#include "model/model_types.h"

namespace {

// Valid files nest four walks deep; anything deeper is a hostile file.
constexpr int kMaxWalkDepth = 64;

constexpr std::size_t kVertexBytes = 12;    // f32 x, y, z
constexpr std::size_t kFaceBytes = 8;       // u16 a, b, c, flags
constexpr std::size_t kTexCoordBytes = 8;   // f32 u, v
constexpr std::size_t kGroupEntryBytes = 2; // u16 triangle number
constexpr std::size_t kMaskBytes = 4;       // u32 smoothing-group mask
constexpr std::uint16_t kFlatShading = 1;   // the shading chunk's value for flat

// What a handler knows of its chunk: where it ends, as declared.
struct Chunk {
    ChunkId id;
    std::int64_t end;
};

using Handler = void (*)(Model3DS&, ChunkStream&, const Chunk&);

// A name: bytes up to a zero byte, at most kMaxNameBytes of them kept. A
// longer name is skipped through its zero byte (within the chunk) so that
// the data after it is read where it really is.
std::string readName(ChunkStream& stream, std::int64_t chunkEnd) {
    std::string name;
    while (name.size() < kMaxNameBytes) {
        const int c = stream.byte();
        if (c <= 0) return name;  // the zero byte, or the end of the file
        name.push_back(static_cast<char>(c));
    }
    for (int c = 1; c != 0 && stream.tell() >= 0 && stream.tell() < chunkEnd;) c = stream.byte();
    return name;
}

// A nested walk over the rest of the chunk, from the current position.
void subWalk(Model3DS& model, ChunkStream& stream, const Chunk& chunk) {
    const std::int64_t from = stream.tell();
    if (from < 0) return;
    const std::int64_t length =
        std::clamp<std::int64_t>(chunk.end - from, std::numeric_limits<std::int32_t>::min(),
                                 std::numeric_limits<std::int32_t>::max());
    model.readChunks(stream, static_cast<std::int32_t>(from), static_cast<std::int32_t>(length));
}

// Grows `list` by `extra` elements. The vector grows geometrically: an exact
// reserve per list would copy the whole array again for every list chunk, and
// a file of many small lists in one object would take quadratic time.
template <typename T>
T* appendSlots(std::vector<T>& list, std::size_t extra) {
    const std::size_t first = list.size();
    list.resize(first + extra);
    return list.data() + first;
}

float loadF32(const unsigned char* at) {
    float value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

void readObject(Model3DS& model, ChunkStream& stream, const Chunk& chunk) {
    if (model.currentMesh) return;  // an object inside an object is skipped whole
    model.currentMesh = std::make_unique<MeshObject>();
    model.currentMesh->owner = &model;
    model.currentMesh->name = readName(stream, chunk.end);
    subWalk(model, stream, chunk);
    if (model.currentMesh->faceIndices.empty()) {
        model.currentMesh.reset();
    } else if (model.finisher != nullptr) {
        std::map<std::string, Material> named;
        for (const auto& [name, triangles] : model.currentMesh->faceGroups) {
            const auto material = model.materials.find(name);
            if (material != model.materials.end()) named.insert(*material);
        }
        model.finisher->add(std::move(model.currentMesh), std::move(named));
    } else {
        model.currentMesh->finishMesh();
        model.meshes.push_back(std::move(*model.currentMesh));
        model.currentMesh.reset();
    }
}

// Model axes are (x, z, -y) of the file, scaled; every vertex widens the box.
void readVertices(Model3DS& model, ChunkStream& stream, const Chunk&) {
    std::uint16_t count;
    if (!stream.read(count)) return;
    const auto bytes = stream.records(count, kVertexBytes);
    const std::size_t n = bytes.size() / kVertexBytes;
    float* out = appendSlots(model.currentMesh->vertices, 3 * n);
    const float s = model.scale;
    float minX = model.minX, maxX = model.maxX, minY = model.minY, maxY = model.maxY;
    float minZ = model.minZ, maxZ = model.maxZ;
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char* at = bytes.data() + i * kVertexBytes;
        const float x = loadF32(at) * s;
        const float y = loadF32(at + 8) * s;
        const float z = -(loadF32(at + 4) * s);
        out[3 * i] = x;
        out[3 * i + 1] = y;
        out[3 * i + 2] = z;
        if (x < minX) minX = x;
        if (y < minY) minY = y;
        if (z < minZ) minZ = z;
        if (x > maxX) maxX = x;
        if (y > maxY) maxY = y;
        if (z > maxZ) maxZ = z;
    }
    model.minX = minX, model.maxX = maxX, model.minY = minY, model.maxY = maxY;
    model.minZ = minZ, model.maxZ = maxZ;
}

void readFaces(Model3DS& model, ChunkStream& stream, const Chunk& chunk) {
    std::uint16_t count;
    if (!stream.read(count)) return;
    const auto bytes = stream.records(count, kFaceBytes);
    const std::size_t n = bytes.size() / kFaceBytes;
    std::uint16_t* out = appendSlots(model.currentMesh->faceIndices, 3 * n);
    for (std::size_t i = 0; i < n; ++i) {
        std::memcpy(out + 3 * i, bytes.data() + i * kFaceBytes, 6);  // a, b, c; the flags are dropped
    }
    // A mesh of several face lists: the masks of this list's smoothing
    // chunk belong to its own triangles; those before it without a mask get
    // group 0, which is what a missing mask means.
    if (model.options.modernMeshes) {
        MeshObject& mesh = *model.currentMesh;
        mesh.smoothingGroups.resize(mesh.faceIndices.size() / 3 - n, 0);
    }
    subWalk(model, stream, chunk);
}

// A mask per triangle of the face list it sits in, in triangle order. The
// chunk has no count of its own: masks are taken while both the chunk and
// the triangles without a mask last; a triangle left without one is in no
// group, which draws it flat.
void readSmoothingGroups(Model3DS& model, ChunkStream& stream, const Chunk& chunk) {
    MeshObject& mesh = *model.currentMesh;
    const std::size_t triangles = mesh.faceIndices.size() / 3;
    const std::int64_t at = stream.tell();
    if (at < 0 || at >= chunk.end || mesh.smoothingGroups.size() >= triangles) return;
    const auto inChunk = static_cast<std::size_t>(chunk.end - at) / kMaskBytes;
    const auto bytes = stream.records(std::min(inChunk, triangles - mesh.smoothingGroups.size()), kMaskBytes);
    if (bytes.empty()) return;
    std::uint32_t* out = appendSlots(mesh.smoothingGroups, bytes.size() / kMaskBytes);
    std::memcpy(out, bytes.data(), bytes.size());
}

void readHidden(Model3DS& model, ChunkStream&, const Chunk&) { model.currentMesh->hidden = true; }

void readFaceGroup(Model3DS& model, ChunkStream& stream, const Chunk& chunk) {
    const std::string name = readName(stream, chunk.end);
    std::uint16_t count;
    if (!stream.read(count)) return;
    const auto bytes = stream.records(count, kGroupEntryBytes);
    if (bytes.empty()) return;  // a group creates its entry with its first number
    std::uint16_t* out = appendSlots(model.currentMesh->faceGroups[name], bytes.size() / kGroupEntryBytes);
    std::memcpy(out, bytes.data(), bytes.size());
}

void readTexCoords(Model3DS& model, ChunkStream& stream, const Chunk&) {
    std::uint16_t count;
    if (!stream.read(count)) return;
    const auto bytes = stream.records(count, kTexCoordBytes);
    if (bytes.empty()) return;  // memcpy wants real pointers even for no bytes
    float* out = appendSlots(model.currentMesh->texCoords, bytes.size() / sizeof(float));
    std::memcpy(out, bytes.data(), bytes.size());
}

void readMeshMatrix(Model3DS& model, ChunkStream& stream, const Chunk& chunk) {
    auto& matrix = model.currentMesh->meshMatrix;
    const std::int64_t at = stream.tell();
    if (at < 0 || chunk.end - at < std::int64_t{sizeof matrix} || stream.remaining() < sizeof matrix) return;
    stream.read(matrix.data(), sizeof matrix);
}

// After the editor's meshes, as files have it: their placements and the box.
void readKeyframer(Model3DS& model, ChunkStream& stream, const Chunk& chunk) {
    const std::int64_t at = stream.tell();
    if (at < 0 || chunk.end <= at) return;
    const auto size = std::min<std::uint64_t>(static_cast<std::uint64_t>(chunk.end - at), stream.remaining());
    if (model.finisher != nullptr) model.finisher->takeInto(model.meshes);  // the keyframer reads their batches
    keyframer::applyKeyframer(model, stream.records(static_cast<std::size_t>(size), 1));
}

void readMaterialBlock(Model3DS& model, ChunkStream& stream, const Chunk& chunk) {
    if (model.currentMaterial) return;  // a block inside a block is skipped whole
    model.currentMaterial = std::make_unique<Material>();
    model.currentMaterial->displayList = glGenLists(1);
    if (model.currentMaterial->displayList != 0) model.materialLists.push_back(model.currentMaterial->displayList);
    subWalk(model, stream, chunk);
    model.materials.insert_or_assign(model.currentMaterial->name, *model.currentMaterial);
    model.currentMaterial.reset();
}

void readMaterialName(Model3DS& model, ChunkStream& stream, const Chunk& chunk) {
    model.currentMaterial->name = readName(stream, chunk.end);
}

void readColourProperty(Model3DS& model, ChunkStream& stream, const Chunk& chunk) {
    subWalk(model, stream, chunk);
    Material& material = *model.currentMaterial;
    Colour& target = chunk.id == ChunkId::AmbientColour   ? material.ambient
                     : chunk.id == ChunkId::DiffuseColour ? material.diffuse
                                                          : material.specular;
    target = model.lastColour;
}

void readFractionProperty(Model3DS& model, ChunkStream& stream, const Chunk& chunk) {
    subWalk(model, stream, chunk);
    Material& material = *model.currentMaterial;
    (chunk.id == ChunkId::Shininess ? material.shininess : material.shininessStrength) = model.lastPercent;
}

// Its percentage sub-chunk sets lastPercent. The classic reading keeps
// nothing; the modern one keeps the fraction, 0 without a percentage of its
// own, within 0 to 1.
void readTransparency(Model3DS& model, ChunkStream& stream, const Chunk& chunk) {
    if (!model.options.modernMeshes) {
        subWalk(model, stream, chunk);
        return;
    }
    model.lastPercent = 0.0f;
    subWalk(model, stream, chunk);
    const float t = model.lastPercent;
    model.currentMaterial->transparency = t > 0.0f ? std::min(t, 1.0f) : 0.0f;  // NaN gives 0
}

void readShading(Model3DS& model, ChunkStream& stream, const Chunk&) {
    std::uint16_t shading;
    if (stream.read(shading)) model.currentMaterial->flatShaded = shading == kFlatShading;
}

void readTwoSided(Model3DS& model, ChunkStream&, const Chunk&) { model.currentMaterial->twoSided = true; }

// Without a file name chunk the map takes the name read last.
void readMap(Model3DS& model, ChunkStream& stream, const Chunk& chunk) {
    subWalk(model, stream, chunk);
    Material& material = *model.currentMaterial;
    model.mapPaths.push_back(model.directory + model.lastMapName);
    if (model.maps != nullptr) {  // its names go to `textures` once the walk is done
        material.loadMap(model.mapPaths.back(), static_cast<int>(chunk.id), *model.maps);
        return;
    }
    const std::uint32_t textureBefore = material.texture;
    const std::uint32_t bumpBefore = material.bumpTexture;
    material.loadMap(model.mapPaths.back(), static_cast<int>(chunk.id), model.options);
    if (material.texture != textureBefore && material.texture != 0) model.textures.push_back(material.texture);
    if (material.bumpTexture != bumpBefore && material.bumpTexture != 0) model.textures.push_back(material.bumpTexture);
}

void readMapFileName(Model3DS& model, ChunkStream& stream, const Chunk& chunk) {
    model.lastMapName.clear();
    model.lastMapName = readName(stream, chunk.end);
}

void readColourFloats(Model3DS& model, ChunkStream& stream, const Chunk&) {
    Colour rgb;
    if (stream.read(rgb.data(), sizeof rgb)) model.lastColour = rgb;
}

void readColourBytes(Model3DS& model, ChunkStream& stream, const Chunk&) {
    unsigned char rgb[3];
    if (!stream.read(rgb, sizeof rgb)) return;
    for (int i = 0; i < 3; ++i) model.lastColour[i] = static_cast<float>(rgb[i]) * kByteToUnit;
}

void readPercentInt(Model3DS& model, ChunkStream& stream, const Chunk&) {
    std::uint16_t value;
    if (stream.read(value)) model.lastPercent = static_cast<float>(value) * kPercentToFraction;
}

void readPercentFloat(Model3DS& model, ChunkStream& stream, const Chunk&) {
    float value;
    if (stream.read(value)) model.lastPercent = value * kPercentToFraction;
}

// The handler for a chunk, or null when the chunk is skipped: ids the loader
// does not read, mesh data outside an object, material properties outside a
// material block.
Handler handlerFor(const Model3DS& model, ChunkId id) {
    const bool inMesh = model.currentMesh != nullptr;
    const bool inMaterial = model.currentMaterial != nullptr;
    const bool modern = model.options.modernMeshes;
    switch (id) {
        case ChunkId::Object: return readObject;
        case ChunkId::VertexList: return inMesh ? readVertices : nullptr;
        case ChunkId::FaceList: return inMesh ? readFaces : nullptr;
        case ChunkId::FaceGroup: return inMesh ? readFaceGroup : nullptr;
        case ChunkId::TexCoords: return inMesh ? readTexCoords : nullptr;
        case ChunkId::SmoothingGroups: return inMesh && modern ? readSmoothingGroups : nullptr;
        case ChunkId::HiddenObject: return inMesh && modern ? readHidden : nullptr;
        case ChunkId::MeshMatrix: return inMesh && model.options.modernMeshes ? readMeshMatrix : nullptr;
        case ChunkId::Keyframer: return !inMesh && !inMaterial && model.options.modernMeshes ? readKeyframer : nullptr;
        case ChunkId::MaterialBlock: return readMaterialBlock;
        case ChunkId::MaterialName: return inMaterial ? readMaterialName : nullptr;
        case ChunkId::AmbientColour:
        case ChunkId::DiffuseColour:
        case ChunkId::SpecularColour: return inMaterial ? readColourProperty : nullptr;
        case ChunkId::Shininess:
        case ChunkId::ShininessStrength: return inMaterial ? readFractionProperty : nullptr;
        case ChunkId::Transparency: return inMaterial ? readTransparency : nullptr;
        case ChunkId::TwoSided: return inMaterial ? readTwoSided : nullptr;
        case ChunkId::Shading: return inMaterial && modern ? readShading : nullptr;
        case ChunkId::TextureMap:
        case ChunkId::BumpMap: return inMaterial ? readMap : nullptr;
        case ChunkId::MapFileName: return readMapFileName;
        case ChunkId::ColourFloat:
        case ChunkId::ColourFloatAlt: return readColourFloats;
        case ChunkId::ColourBytes:
        case ChunkId::ColourBytesAlt: return readColourBytes;
        case ChunkId::PercentInt: return readPercentInt;
        case ChunkId::PercentFloat: return readPercentFloat;
        default: return nullptr;
    }
}

// Chunks whose sub-chunks the same loop reads, against the same range.
bool isEntered(ChunkId id) {
    return id == ChunkId::Main || id == ChunkId::Editor || id == ChunkId::TriangleMesh;
}

}  // namespace

void Model3DS::readChunks(ChunkStream& stream, std::int32_t start, std::int32_t length) {
    if (stream.depth >= kMaxWalkDepth) return;
    // The outermost walk of a modern load has its meshes finished beside it
    // and takes them over at its end.
    if (finisher == nullptr && options.modernMeshes) {
        MeshFinisher own;
        finisher = &own;
        struct Handover {
            Model3DS& model;
            ~Handover() { model.finisher = nullptr; }
        } handover{*this};
        readChunks(stream, start, length);
        own.takeInto(meshes);
        return;
    }
    ++stream.depth;
    const std::int64_t end = std::int64_t{start} + length;
    // tell() is -1 once failed; a failed stream has always met the end.
    while (stream.tell() < end && !stream.eof()) {
        const std::int64_t chunkStart = stream.tell();
        ChunkHeader header;
        if (!stream.readHeader(header)) break;
        const auto id = static_cast<ChunkId>(header.id);
        if (isEntered(id)) continue;
        // A length below the header's own size would send the walk back
        // over bytes it has read: such a chunk ends this walk.
        if (header.length < kChunkHeaderSize) break;
        const Chunk chunk{id, chunkStart + header.length};
        if (const Handler handler = handlerFor(*this, id)) handler(*this, stream, chunk);
        // On to the chunk's declared end, also back from where a sub-chunk
        // that ran past it sent the stream: that seek read nothing. Never back
        // over bytes read, though: a chunk whose contents were read past its
        // end (a list longer than its chunk) is followed from where they
        // stopped, so no byte is read twice.
        if (!stream.failed()) stream.seek(std::max(chunk.end, stream.furthestRead()));
    }
    --stream.depth;
}
