/*
 * Writes 3DS models as nested chunks, from single records up to whole generated files. The small
 * writers append to the caller's ByteWriter, and a chunk's length is patched only when it is
 * closed, so each begin needs its end before the bytes are taken. objectChunk() and
 * keyframerNode() combine those writers into a mesh and an animation node. gridModel() and
 * sceneLikeModel() compute their geometry from a shape's counts alone, without random input, so
 * equal shapes give equal bytes.
 */
#include "tools/writers/model_writer.h"

#include <cmath>

namespace writers {

void nameChunk(ByteWriter& w, ChunkId id, std::string_view name) {
    beginChunk(w, id);
    w.name(name);
    w.end();
}

// The count field has 16 bits, so a list may hold at most 65535 vertices. `xyz` is flat, three
// floats a vertex, and its size should be a multiple of three because the loop writes every float.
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

// Opens no chunk of its own: the caller keeps the FaceList chunk open so that material groups and
// smoothing masks can nest inside it after the records. A trailing incomplete triangle is dropped
// from both count and data; seven indices give a count of 2 and two records.
void faceRecords(ByteWriter& w, const std::vector<std::uint16_t>& abc) {
    w.u16(static_cast<std::uint16_t>(abc.size() / 3));
    for (std::size_t i = 0; i + 3 <= abc.size(); i += 3) {
        w.u16(abc[i]);
        w.u16(abc[i + 1]);
        w.u16(abc[i + 2]);
        w.u16(0);  // flags
    }
}

// `triangles` holds positions in the enclosing face list, not vertex indices.
void faceGroup(ByteWriter& w, std::string_view material, const std::vector<std::uint16_t>& triangles) {
    beginChunk(w, ChunkId::FaceGroup);
    w.name(material);
    w.u16(static_cast<std::uint16_t>(triangles.size()));
    for (const std::uint16_t t : triangles) w.u16(t);
    w.end();
}

// No count is stored, so `masks` should hold one entry per face, in the order of the face records.
void smoothingGroups(ByteWriter& w, const std::vector<std::uint32_t>& masks) {
    beginChunk(w, ChunkId::SmoothingGroups);
    for (const std::uint32_t mask : masks) w.u32(mask);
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

namespace {

// Shared body of both objectChunk() overloads; a null `meshMatrix` leaves the matrix chunk out.
void objectChunkWith(ByteWriter& w, const ObjectData& object, const std::array<float, 12>* meshMatrix) {
    beginChunk(w, ChunkId::Object);
    w.name(object.name);
    if (object.hidden) {
        // The chunk has no content; its presence alone marks the object as hidden.
        beginChunk(w, ChunkId::HiddenObject);
        w.end();
    }
    beginChunk(w, ChunkId::TriangleMesh);
    vertexList(w, object.xyz);
    if (!object.uv.empty()) texCoordList(w, object.uv);
    if (meshMatrix != nullptr) {
        beginChunk(w, ChunkId::MeshMatrix);
        for (const float f : *meshMatrix) w.f32(f);
        w.end();
    }
    // Groups and smoothing masks refer to faces, so they are written only when there are some, and
    // inside the FaceList chunk. Without faces both are dropped, even if the object has them.
    if (!object.faces.empty()) {
        beginChunk(w, ChunkId::FaceList);
        faceRecords(w, object.faces);
        for (const auto& [material, triangles] : object.groups) faceGroup(w, material, triangles);
        if (!object.smoothing.empty()) smoothingGroups(w, object.smoothing);
        w.end();
    }
    w.end();
    w.end();
}

}  // namespace

void objectChunk(ByteWriter& w, const ObjectData& object) { objectChunkWith(w, object, nullptr); }

void objectChunk(ByteWriter& w, const ObjectData& object, const std::array<float, 12>& meshMatrix) {
    objectChunkWith(w, object, &meshMatrix);
}

// Writes the data of a single key at frame 0, whatever `keyCount` says; a count other than 1
// therefore disagrees with the content.
void keyTrack(ByteWriter& w, std::uint16_t id, const std::vector<float>& values, std::uint16_t keyFlags,
              std::uint32_t keyCount) {
    w.begin(id);
    w.u16(0);  // track flags
    w.u32(0);  // unused
    w.u32(0);  // unused
    w.u32(keyCount);
    w.u32(0);  // frame
    w.u16(keyFlags);
    // Each of the low five flag bits announces one spline parameter that stands before the key's
    // values. Flags of 0x5 put two floats of 0.5 there.
    for (int bit = 0; bit < 5; ++bit)
        if (keyFlags & (1u << bit)) w.f32(0.5f);
    for (const float v : values) w.f32(v);
    w.end();
}

// Optional parts are left out when their field is empty, or when the id is negative. The caller
// must have the enclosing keyframer chunk open.
void keyframerNode(ByteWriter& w, const KeyframerNodeData& node) {
    w.begin(0xB002);
    if (node.id >= 0) {
        w.begin(0xB030);
        w.u16(static_cast<std::uint16_t>(node.id));
        w.end();
    }
    w.begin(0xB010);  // node header: name, two flag words, parent id
    w.name(node.name);
    w.u16(0x4000);
    w.u16(0);
    w.u16(node.parent);
    w.end();
    if (!node.instance.empty()) {
        w.begin(0xB011);
        w.name(node.instance);
        w.end();
    }
    if (!node.pivot.empty()) {
        w.begin(0xB013);
        for (const float f : node.pivot) w.f32(f);
        w.end();
    }
    if (!node.position.empty()) keyTrack(w, 0xB020, node.position);
    if (!node.rotation.empty()) keyTrack(w, 0xB021, node.rotation);
    if (!node.scale.empty()) keyTrack(w, 0xB022, node.scale);
    w.end();
}

Bytes gridModel(const GridModelShape& shape) {
    static const char* const kMaterials[3] = {"grass", "rock", "sand"};
    // A grid of `columns` vertices per row, a gentle wave in height; its
    // quads give two triangles each, in row order, as many as asked for.
    const std::size_t vertexCount = shape.vertices;
    // At least two columns are needed, since columns - 1 is the number of quads in a row and is
    // divided by below.
    const std::size_t columns = std::max<std::size_t>(2, static_cast<std::size_t>(std::sqrt(double(vertexCount))));
    std::vector<std::uint16_t> faces;
    faces.reserve(3 * std::size_t{shape.triangles});
    // q counts quads in row order and d is the quad's highest vertex index. With 10 vertices there
    // are 3 columns and 2 quads a row: quad 3 uses vertices 4, 5, 7 and 8, but quad 4 would need
    // vertex 10. As d grows with q, each quad from there on gives one copy of the fold-back
    // triangle instead, until the requested number is reached.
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
        // An odd request ends halfway through a quad; without this stop there would be one more
        // face than the groups and masks below cover.
        if (faces.size() == 3 * std::size_t{shape.triangles}) break;
        faces.push_back(static_cast<std::uint16_t>(b));
        faces.push_back(static_cast<std::uint16_t>(d));
        faces.push_back(static_cast<std::uint16_t>(c));
    }
    std::vector<std::uint16_t> groups[3];
    std::vector<std::uint32_t> masks;
    for (std::size_t t = 0; t < shape.triangles; ++t) {
        // Splits the faces into three nearly equal runs, one per material. With 10 triangles, 0 to
        // 3 fall in band 0, 4 to 6 in band 1 and 7 to 9 in band 2. The result stays below 3
        // because t is less than the triangle count.
        const std::size_t band = t * 3 / shape.triangles;
        groups[band].push_back(static_cast<std::uint16_t>(t));
        // `masks` stays empty here, which makes objectChunk() omit the smoothing chunk.
        if (!shape.smoothingGroups) continue;
        // Every eighth row of quads is a ridge. Bands use bits 1, 2 and 4, ridges 8, 16 and 32, so
        // a ridge shares no bit with the rows beside it and the edge between them is not smoothed.
        // With 3 columns the first ridge starts at triangle 28: 28 / 2 / 2 = 7.
        const bool ridge = (t / 2 / (columns - 1)) % 8 == 7;  // two triangles a quad
        masks.push_back((ridge ? 8u : 1u) << band);
    }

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
    // Objects share the faces, groups and masks; the coordinates are refilled on each pass and
    // differ only by a shift of 300 along x.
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
                        {{kMaterials[0], groups[0]}, {kMaterials[1], groups[1]}, {kMaterials[2], groups[2]}}, uv,
                        masks});
    }
    w.end();
    w.end();
    // Editor and Main are closed by now, so all lengths are patched before the buffer is moved
    // out.
    return w.take();
}

namespace {

void u16Chunk(ByteWriter& w, std::uint16_t id, std::uint16_t value) {
    w.begin(id);
    w.u16(value);
    w.end();
}

// One key of a keyframer track: u16 flags, 8 bytes unused, u32 key count,
// then the key (u32 frame, u16 flags) and its values.
void track(ByteWriter& w, std::uint16_t id, const std::vector<float>& values) {
    w.begin(id);
    w.u16(0);
    w.u32(0);
    w.u32(0);
    w.u32(1);
    w.u32(0);
    w.u16(0);
    for (const float v : values) w.f32(v);
    w.end();
}

}  // namespace

Bytes sceneLikeModel(const SceneLikeShape& shape) {
    // The lower limits keep later divisions valid: rings - 1 divides heights, and the material
    // count is used as a modulus. Three segments are the fewest that enclose a tube.
    const int rings = std::max(2, shape.rings), segments = std::max(3, shape.segments);
    const int materials = std::max(1, shape.materials);
    auto materialName = [](int m) { return "material" + std::to_string(m); };
    // A tube of `rings` rings of `segments` vertices, closed at both ends by
    // fans: quads between rings, in ring order.
    std::vector<std::uint16_t> faces;
    for (int r = 0; r + 1 < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            const auto a = static_cast<std::uint16_t>(r * segments + s);
            // The modulo joins the last segment to the ring's first vertex, so no seam vertices
            // are duplicated.
            const auto b = static_cast<std::uint16_t>(r * segments + (s + 1) % segments);
            const auto c = static_cast<std::uint16_t>(a + segments), d = static_cast<std::uint16_t>(b + segments);
            faces.insert(faces.end(), {a, b, c, b, d, c});
        }
    }
    // The two fans wind in opposite directions so that both ends face outwards, as the sides do.
    // They come after all side faces, and the grouping below relies on that. With 2 rings of 3
    // segments, faces 0 to 5 are sides and 6 and 7 are the ends.
    for (int s = 1; s + 1 < segments; ++s) {
        faces.insert(faces.end(), {0, static_cast<std::uint16_t>(s + 1), static_cast<std::uint16_t>(s)});
        const int top = (rings - 1) * segments;
        faces.insert(faces.end(), {static_cast<std::uint16_t>(top), static_cast<std::uint16_t>(top + s),
                                   static_cast<std::uint16_t>(top + s + 1)});
    }
    const std::size_t triangles = faces.size() / 3;

    ByteWriter w;
    beginChunk(w, ChunkId::Main);
    u16Chunk(w, 0x0002, 3);  // file version
    beginChunk(w, ChunkId::Editor);
    u16Chunk(w, 0x3D3E, 3);  // mesh version
    for (int m = 0; m < materials; ++m) {
        beginChunk(w, ChunkId::MaterialBlock);
        nameChunk(w, ChunkId::MaterialName, materialName(m));
        // Spreads the colours by arithmetic so that they repeat from run to run; material 1 gets
        // 53, 150, 247. The ambient, diffuse and specular chunks all take the same three values.
        const auto shade = [m](int k) { return static_cast<std::uint8_t>((m * 53 + k * 97) % 256); };
        for (const ChunkId colour : {ChunkId::AmbientColour, ChunkId::DiffuseColour, ChunkId::SpecularColour}) {
            beginChunk(w, colour);
            colourBytes(w, shade(0), shade(1), shade(2));
            w.end();
        }
        beginChunk(w, ChunkId::Shininess);
        percentInt(w, static_cast<std::uint16_t>(m % 60));
        w.end();
        beginChunk(w, ChunkId::ShininessStrength);
        percentInt(w, 20);
        w.end();
        beginChunk(w, ChunkId::Transparency);
        percentInt(w, static_cast<std::uint16_t>(m % 7 == 0 ? 30 : 0));
        w.end();
        u16Chunk(w, 0xA100, 3);  // shading: Phong
        w.end();
    }
    std::vector<float> xyz(3 * std::size_t(rings) * segments), uv(2 * std::size_t(rings) * segments);
    for (int o = 0; o < shape.objects; ++o) {
        // Lays the objects out in rows of 17, 12 apart in x and 11 in y, starting at -100. Object
        // 20 is in column 3 of row 1, at (-64, -89).
        const float cx = static_cast<float>(o % 17) * 12.0f - 100.0f, cy = static_cast<float>(o / 17) * 11.0f - 100.0f;
        const float radius = 1.0f + static_cast<float>(o % 5) * 0.7f, height = 2.0f + static_cast<float>(o % 9);
        for (int r = 0; r < rings; ++r) {
            for (int s = 0; s < segments; ++s) {
                const std::size_t v = std::size_t(r) * segments + s;
                const float angle = 6.2831853f * static_cast<float>(s) / static_cast<float>(segments);
                // Varies the radius by up to a fifth from ring to ring, and shifts the pattern
                // with each object.
                const float bulge = 1.0f + 0.2f * std::sin(static_cast<float>(r + o));
                xyz[3 * v] = cx + radius * bulge * std::cos(angle);
                xyz[3 * v + 1] = cy + radius * bulge * std::sin(angle);
                xyz[3 * v + 2] = height * static_cast<float>(r) / static_cast<float>(rings - 1);
                uv[2 * v] = static_cast<float>(s) / static_cast<float>(segments);
                uv[2 * v + 1] = static_cast<float>(r) / static_cast<float>(rings - 1);
            }
        }
        // Sides in one material, ends in another, every third object's upper half in a third.
        const int used = o % 3 == 0 ? 3 : 2;
        std::vector<std::pair<std::string, std::vector<std::uint16_t>>> groups;
        // Consecutive groups lie 11 materials apart, modulo the count: object 3 with 10 materials
        // uses 1, 2 and 3. With few materials the groups may share one; with a single material
        // they all do.
        for (int g = 0; g < used; ++g) groups.emplace_back(materialName((o * 7 + g * 11) % materials), std::vector<std::uint16_t>{});
        const std::size_t sides = std::size_t(rings - 1) * segments * 2;
        for (std::size_t t = 0; t < triangles; ++t) {
            // Sides are stored from the bottom ring upwards, so the second half of them is the
            // upper half of the tube. With 4 rings of 6 segments there are 36 side faces, and 18
            // to 35 go to group 2.
            const int g = t >= sides ? 1 : (used == 3 && t >= sides / 2 ? 2 : 0);
            groups[std::size_t(g)].second.push_back(static_cast<std::uint16_t>(t));
        }
        beginChunk(w, ChunkId::Object);
        w.name("object" + std::to_string(o));
        beginChunk(w, ChunkId::TriangleMesh);
        vertexList(w, xyz);
        texCoordList(w, uv);
        w.begin(0x4160);  // local axes: three axis vectors and the origin
        // The axes are unrotated and the origin is the tube's centre at its base, the same point
        // the object's position track gives later.
        for (const float f : {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, cx, cy, 0.0f}) w.f32(f);
        w.end();
        beginChunk(w, ChunkId::FaceList);
        faceRecords(w, faces);
        for (const auto& [material, list] : groups) faceGroup(w, material, list);
        w.begin(0x4150);  // smoothing groups: the sides in group 1, the ends in 2
        for (std::size_t t = 0; t < triangles; ++t) w.u32(t >= sides ? 2u : 1u);
        w.end();
        w.end();
        w.end();
        w.end();
    }
    w.end();
    // The Editor chunk has just been closed, so the keyframer becomes its sibling inside Main.
    w.begin(0xB000);  // keyframer
    w.begin(0xB00A);  // header: revision, name, animation length
    w.u16(5);
    w.name("MAXSCENE");
    w.u32(100);
    w.end();
    for (int o = 0; o < shape.objects; ++o) {
        w.begin(0xB002);  // object node
        u16Chunk(w, 0xB030, static_cast<std::uint16_t>(o));
        w.begin(0xB010);  // node header: name, two flag words, parent (none)
        // The node's name must equal the one given to the mesh object above, because 3DS links
        // nodes to meshes by name.
        w.name("object" + std::to_string(o));
        w.u16(0x4000);
        w.u16(0);
        w.u16(0xFFFF);
        w.end();
        w.begin(0xB013);  // pivot
        for (int k = 0; k < 3; ++k) w.f32(0.0f);
        w.end();
        // Repeats the placement formula of the mesh loop; the two must change together, or the
        // position track no longer matches the mesh's origin.
        const float cx = static_cast<float>(o % 17) * 12.0f - 100.0f, cy = static_cast<float>(o / 17) * 11.0f - 100.0f;
        track(w, 0xB020, {cx, cy, 0.0f});           // position
        track(w, 0xB021, {0.0f, 0.0f, 0.0f, 1.0f});  // rotation: angle, axis
        track(w, 0xB022, {1.0f, 1.0f, 1.0f});       // scale
        w.end();
    }
    w.end();
    w.end();
    return w.take();
}

}  // namespace writers
