#include "tools/writers/model_writer.h"

#include <cmath>

namespace writers {

void nameChunk(ByteWriter& w, ChunkId id, std::string_view name) {
    beginChunk(w, id);
    w.name(name);
    w.end();
}

void vertexList(ByteWriter& w, const std::vector<float>& xyz) {
    beginChunk(w, ChunkId::VertexList);
    w.u16(static_cast<std::uint16_t>(xyz.size() / 3));
    for (const float v : xyz) w.f32(v);
    w.end();
}

void texCoordList(ByteWriter& w, const std::vector<float>& uv) {
    beginChunk(w, ChunkId::TexCoords);
    w.u16(static_cast<std::uint16_t>(uv.size() / 2));
    for (const float v : uv) w.f32(v);
    w.end();
}

void faceRecords(ByteWriter& w, const std::vector<std::uint16_t>& abc) {
    w.u16(static_cast<std::uint16_t>(abc.size() / 3));
    for (std::size_t i = 0; i + 3 <= abc.size(); i += 3) {
        w.u16(abc[i]);
        w.u16(abc[i + 1]);
        w.u16(abc[i + 2]);
        w.u16(0);  // flags
    }
}

void faceGroup(ByteWriter& w, std::string_view material, const std::vector<std::uint16_t>& triangles) {
    beginChunk(w, ChunkId::FaceGroup);
    w.name(material);
    w.u16(static_cast<std::uint16_t>(triangles.size()));
    for (const std::uint16_t t : triangles) w.u16(t);
    w.end();
}

void colourFloats(ByteWriter& w, float r, float g, float b) {
    beginChunk(w, ChunkId::ColourFloat);
    w.f32(r);
    w.f32(g);
    w.f32(b);
    w.end();
}

void colourBytes(ByteWriter& w, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    beginChunk(w, ChunkId::ColourBytes);
    w.u8(r);
    w.u8(g);
    w.u8(b);
    w.end();
}

void percentInt(ByteWriter& w, std::uint16_t value) {
    beginChunk(w, ChunkId::PercentInt);
    w.u16(value);
    w.end();
}

void percentFloat(ByteWriter& w, float value) {
    beginChunk(w, ChunkId::PercentFloat);
    w.f32(value);
    w.end();
}

void objectChunk(ByteWriter& w, const ObjectData& object) {
    beginChunk(w, ChunkId::Object);
    w.name(object.name);
    beginChunk(w, ChunkId::TriangleMesh);
    vertexList(w, object.xyz);
    if (!object.uv.empty()) texCoordList(w, object.uv);
    if (!object.faces.empty()) {
        beginChunk(w, ChunkId::FaceList);
        faceRecords(w, object.faces);
        for (const auto& [material, triangles] : object.groups) faceGroup(w, material, triangles);
        w.end();
    }
    w.end();
    w.end();
}

Bytes gridModel(const GridModelShape& shape) {
    static const char* const kMaterials[3] = {"grass", "rock", "sand"};
    // A grid of `columns` vertices per row, a gentle wave in height; its
    // quads give two triangles each, in row order, as many as asked for.
    const std::size_t vertexCount = shape.vertices;
    const std::size_t columns = std::max<std::size_t>(2, static_cast<std::size_t>(std::sqrt(double(vertexCount))));
    std::vector<std::uint16_t> faces;
    faces.reserve(3 * std::size_t{shape.triangles});
    for (std::size_t q = 0; faces.size() < 3 * std::size_t{shape.triangles}; ++q) {
        const std::size_t row = q / (columns - 1), column = q % (columns - 1);
        const std::size_t a = row * columns + column, b = a + 1, c = a + columns, d = c + 1;
        if (d >= vertexCount) {
            // Past the grid's last full row: fold back onto the first.
            faces.push_back(0), faces.push_back(1), faces.push_back(static_cast<std::uint16_t>(columns));
            continue;
        }
        faces.push_back(static_cast<std::uint16_t>(a));
        faces.push_back(static_cast<std::uint16_t>(b));
        faces.push_back(static_cast<std::uint16_t>(c));
        if (faces.size() == 3 * std::size_t{shape.triangles}) break;
        faces.push_back(static_cast<std::uint16_t>(b));
        faces.push_back(static_cast<std::uint16_t>(d));
        faces.push_back(static_cast<std::uint16_t>(c));
    }
    std::vector<std::uint16_t> groups[3];
    for (std::size_t t = 0; t < shape.triangles; ++t) groups[t * 3 / shape.triangles].push_back(static_cast<std::uint16_t>(t));

    ByteWriter w;
    beginChunk(w, ChunkId::Main);
    beginChunk(w, ChunkId::Editor);
    for (int m = 0; m < 3; ++m) {
        beginChunk(w, ChunkId::MaterialBlock);
        nameChunk(w, ChunkId::MaterialName, kMaterials[m]);
        beginChunk(w, ChunkId::DiffuseColour);
        colourBytes(w, static_cast<std::uint8_t>(80 * m), 160, 40);
        w.end();
        w.end();
    }
    std::vector<float> xyz(3 * vertexCount), uv(2 * vertexCount);
    for (int o = 0; o < shape.objects; ++o) {
        for (std::size_t v = 0; v < vertexCount; ++v) {
            const float x = static_cast<float>(v % columns), y = static_cast<float>(v / columns);
            xyz[3 * v] = x + 300.0f * static_cast<float>(o);
            xyz[3 * v + 1] = y;
            xyz[3 * v + 2] = std::sin(x * 0.1f) * std::cos(y * 0.1f);
            uv[2 * v] = x / static_cast<float>(columns);
            uv[2 * v + 1] = y / static_cast<float>(columns);
        }
        objectChunk(w, {"grid" + std::to_string(o), xyz, faces,
                        {{kMaterials[0], groups[0]}, {kMaterials[1], groups[1]}, {kMaterials[2], groups[2]}}, uv});
    }
    w.end();
    w.end();
    return w.take();
}

}  // namespace writers
