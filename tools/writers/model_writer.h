// Chunk-level helpers for writing 3DS model files on a ByteWriter, and the
// generator of the large model the load benchmark reads. Each helper writes
// one whole chunk unless it says otherwise.
#pragma once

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
