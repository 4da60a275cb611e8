// Chunk-level helpers for writing 3DS model files on a ByteWriter, and the
// generator of the large model the load benchmark reads. Each helper writes
// one whole chunk unless it says otherwise.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/chunk_ids.h"
#include "tools/writers/byte_writer.h"

namespace writers {

inline void beginChunk(ByteWriter& w, ChunkId id) { w.begin(chunkValue(id)); }

// A chunk holding only a name (material name, map file name).
void nameChunk(ByteWriter& w, ChunkId id, std::string_view name);
// x, y, z per vertex, in file axes.
void vertexList(ByteWriter& w, const std::vector<float>& xyz);
// u, v per vertex.
void texCoordList(ByteWriter& w, const std::vector<float>& uv);
// Only the count and the triangle records (flags 0) of a face list: the
// caller opens the chunk, may add face groups after, and closes it.
void faceRecords(ByteWriter& w, const std::vector<std::uint16_t>& abc);
void faceGroup(ByteWriter& w, std::string_view material, const std::vector<std::uint16_t>& triangles);
void colourFloats(ByteWriter& w, float r, float g, float b);
void colourBytes(ByteWriter& w, std::uint8_t r, std::uint8_t g, std::uint8_t b);
void percentInt(ByteWriter& w, std::uint16_t value);
void percentFloat(ByteWriter& w, float value);

// A smoothing-group chunk: the masks, one per triangle (no count).
void smoothingGroups(ByteWriter& w, const std::vector<std::uint32_t>& masks);

// One object chunk with its triangle mesh: vertex list, texture coordinates
// when given, and a face list (with its groups, then its smoothing groups
// when given) when there are triangles; a hidden object's chunk first.
struct ObjectData {
    std::string name;
    std::vector<float> xyz;
    std::vector<std::uint16_t> faces;
    std::vector<std::pair<std::string, std::vector<std::uint16_t>>> groups;
    std::vector<float> uv;
    std::vector<std::uint32_t> smoothing = {};
    bool hidden = false;
};
void objectChunk(ByteWriter& w, const ObjectData& object);
// The same with the mesh matrix chunk: the mesh's x, y and z axes, then its
// origin, in file axes.
void objectChunk(ByteWriter& w, const ObjectData& object, const std::array<float, 12>& meshMatrix);

// A keyframer track of `keyCount` keys of which only the first is written:
// its frame 0, `keyFlags`, a value of 0.5 for each optional field those flags
// announce (bits 0 to 4), then `values`. A count above one makes a track
// that its chunk cannot hold.
void keyTrack(ByteWriter& w, std::uint16_t id, const std::vector<float>& values, std::uint16_t keyFlags = 0,
              std::uint32_t keyCount = 1);

// One keyframer object node (0xB002). Empty tracks and an empty instance
// name are left out; a negative id leaves out the node-id chunk.
struct KeyframerNodeData {
    std::string name;  // the mesh it places, or "$$$DUMMY"
    std::string instance;
    int id = -1;
    std::uint16_t parent = 0xFFFF;
    std::vector<float> pivot = {0, 0, 0};
    std::vector<float> position = {0, 0, 0};
    std::vector<float> rotation = {0, 0, 0, 1};  // angle in radians, axis
    std::vector<float> scale = {1, 1, 1};
};
void keyframerNode(ByteWriter& w, const KeyframerNodeData& node);

// A model of `objects` grid meshes, each with `vertices` vertices and
// texture coordinates, `triangles` triangles split among three face groups,
// and three material blocks. The benchmark's large file is 40 x 65535 x 65535.
// With `smoothingGroups`, each face list also has its smoothing groups, as a
// modelling tool writes them for a terrain: each face group's band in a
// group of its own, so the bands meet at hard edges, and every eighth row of
// quads in another group, a ridge with hard edges on both sides.
struct GridModelShape {
    int objects = 40;
    std::uint16_t vertices = 65535;
    std::uint16_t triangles = 65535;
    bool smoothingGroups = false;
};
Bytes gridModel(const GridModelShape& shape);

// A model shaped like what modelling tools export for a scene: `objects`
// small closed tubes of `rings` x `segments` vertices with texture
// coordinates, spread over a 200 x 200 area, each in two or three of
// `materials` material blocks (colours, shininess, transparency, shading);
// every face list with its smoothing groups, every mesh with its local axes,
// and a keyframer section with a node per object (pivot and one key each of
// position, rotation and scale). Without maps. The default is about 3.6 MB.
struct SceneLikeShape {
    int objects = 256;
    int materials = 40;
    int rings = 12;
    int segments = 24;
};
Bytes sceneLikeModel(const SceneLikeShape& shape);

}  // namespace writers
