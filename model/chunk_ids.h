// The chunk identifiers of the 3D Studio mesh files the loader reads, and the
// fixed numbers of the format. Shared by the walk and by the writers that
// build model files for tests, benchmarks and the demo scene.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

enum class ChunkId : std::uint16_t {
    Main = 0x4D4D,    // file root: entered
    Editor = 0x3D3D,  // 3-D editor data: entered
    Object = 0x4000,  // name; sub-chunks
    HiddenObject = 0x4010,  // no data: the object is hidden in its modeller
    TriangleMesh = 0x4100,  // entered
    VertexList = 0x4110,    // u16 count; count x (f32 x, y, z)
    FaceList = 0x4120,      // u16 count; count x (u16 a, b, c, flags); sub-chunks
    FaceGroup = 0x4130,     // name; u16 count; count x u16 triangle number
    TexCoords = 0x4140,     // u16 count; count x (f32 u, v)
    SmoothingGroups = 0x4150,  // inside the face list: u32 group mask per triangle, no count
    MeshMatrix = 0x4160,    // 4 x 3 f32: the mesh's x, y, z axes, then its origin
    MaterialBlock = 0xAFFF,
    Keyframer = 0xB000,  // the keyframer's nodes (model/keyframer.h)
    MaterialName = 0xA000,
    AmbientColour = 0xA010,
    DiffuseColour = 0xA020,
    SpecularColour = 0xA030,
    Shininess = 0xA040,
    ShininessStrength = 0xA041,
    Transparency = 0xA050,
    TwoSided = 0xA081,
    Shading = 0xA100,  // u16: 0 wire, 1 flat, 2 Gouraud, 3 Phong, 4 metal
    TextureMap = 0xA200,
    BumpMap = 0xA230,
    MapFileName = 0xA300,
    ColourFloat = 0x0010,  // f32 r, g, b
    ColourBytes = 0x0011,  // u8 r, g, b
    ColourBytesAlt = 0x0012,
    ColourFloatAlt = 0x0013,
    PercentInt = 0x0030,    // u16
    PercentFloat = 0x0031,  // f32
};

constexpr std::uint16_t chunkValue(ChunkId id) { return static_cast<std::uint16_t>(id); }

constexpr std::uint32_t kChunkHeaderSize = 6;  // u16 id, u32 length
// Names in model files are read up to their zero byte or this many bytes.
constexpr std::size_t kMaxNameBytes = 20;

// The float nearest 1/255, so that a colour byte of 255 gives exactly 1.0.
inline constexpr float kByteToUnit = std::bit_cast<float>(0x3B808081u);
// 0.01f: file percentages to fractions.
inline constexpr float kPercentToFraction = std::bit_cast<float>(0x3C23D70Au);
// 3.4e38f, the bounding box seed before any vertex is read.
inline constexpr float kBoxSeed = std::bit_cast<float>(0x7F7FC99Eu);
