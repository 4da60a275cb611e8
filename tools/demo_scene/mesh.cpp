/*
 * Collects vertices and triangles into named meshes and turns a finished model into nested 3DS
 * chunks. The primitives at the end add their corners through Mesh::vertex and pass the returned
 * indices to Mesh::triangle, which settles the winding, so none of them has to work out corner
 * order per face. modelFile then walks materials and meshes, opening and closing chunks in
 * matching pairs on one writer. It narrows counts and indices to 16 bits without testing them, so
 * checkLimits has to be called first and must return an empty string.
 */
#include "tools/demo_scene/mesh.h"

#include <cmath>
#include <map>

namespace scene {

namespace {

// Chunk ids of the 3DS subset written here.
enum : std::uint16_t {
    kMain = 0x4D4D,
    kVersion = 0x0002,
    kEditor = 0x3D3D,
    kMeshVersion = 0x3D3E,
    kMasterScale = 0x0100,
    kObject = 0x4000,
    kTriangleMesh = 0x4100,
    kVertexList = 0x4110,
    kFaceList = 0x4120,
    kFaceMaterial = 0x4130,
    kTexCoords = 0x4140,
    kMaterial = 0xAFFF,
    kMaterialName = 0xA000,
    kAmbient = 0xA010,
    kDiffuse = 0xA020,
    kSpecular = 0xA030,
    kShininess = 0xA040,
    kShininessStrength = 0xA041,
    kTwoSided = 0xA081,
    kTextureMap = 0xA200,
    kMapFileName = 0xA300,
    // These last three are inner chunks that carry a value; the chunk around them says what the
    // value is for.
    kColourFloat = 0x0010,
    kColourBytes = 0x0011,
    kPercent = 0x0030,
};

constexpr std::size_t kMaxName = 19;        // plus the zero byte: the 20 a reader takes
constexpr std::size_t kMaxCount = 0xFFFF;   // vertex, face and group counts are 16-bit

// Two levels are needed: the outer chunk `id` says which colour this is, the inner one that it is
// stored as bytes. Every begin needs its own end, or later chunks would nest inside this one.
void byteColour(writers::ByteWriter& out, std::uint16_t id, Rgb c) {
    out.begin(id);
    out.begin(kColourBytes);
    out.u8(c.r);
    out.u8(c.g);
    out.u8(c.b);
    out.end();
    out.end();
}

// The same colour as floats: both forms occur in real files.
void floatColour(writers::ByteWriter& out, std::uint16_t id, Rgb c) {
    out.begin(id);
    out.begin(kColourFloat);
    out.f32(c.r / 255.0f);
    out.f32(c.g / 255.0f);
    out.f32(c.b / 255.0f);
    out.end();
    out.end();
}

// The value goes out as a whole number, so 5 means five percent, not 0.05.
void percent(writers::ByteWriter& out, std::uint16_t id, int value) {
    out.begin(id);
    out.begin(kPercent);
    out.u16(static_cast<std::uint16_t>(value));
    out.end();
    out.end();
}

// Optional properties are expressed by presence: a two-sided material gets an empty chunk, and one
// without a texture gets no map chunk at all.
void writeMaterial(writers::ByteWriter& out, const MaterialDef& m) {
    out.begin(kMaterial);
    out.begin(kMaterialName);
    out.name(m.name);
    out.end();
    byteColour(out, kAmbient, m.ambient);
    byteColour(out, kDiffuse, m.diffuse);
    floatColour(out, kSpecular, m.specular);
    percent(out, kShininess, m.shininess);
    percent(out, kShininessStrength, m.strength);
    if (m.twoSided) {
        out.begin(kTwoSided);
        out.end();
    }
    if (!m.map.empty()) {
        out.begin(kTextureMap);
        out.begin(kPercent);  // map strength
        out.u16(100);
        out.end();
        out.begin(kMapFileName);
        out.name(m.map);
        out.end();
        out.end();
    }
    out.end();
}

// Swapping the axes to (x, -z, y) is a pure rotation, so (1, 2, 3) becomes (1, -3, 2) and nothing
// is mirrored. That is why the triangles can be written with their corner order unchanged.
void writeMesh(writers::ByteWriter& out, const Model& model, const Mesh& mesh) {
    out.begin(kObject);
    out.name(mesh.name);
    out.begin(kTriangleMesh);

    out.begin(kVertexList);
    out.u16(static_cast<std::uint16_t>(mesh.positions.size()));
    for (const Vec3& p : mesh.positions) {
        out.f32(p.x);
        out.f32(-p.z);
        out.f32(p.y);
    }
    out.end();

    // Texture coordinates are matched to vertices by position in the list, so this count must
    // equal the vertex count; adding vertices through Mesh::vertex keeps it so.
    out.begin(kTexCoords);
    out.u16(static_cast<std::uint16_t>(mesh.uvs.size()));
    for (const auto& uv : mesh.uvs) {
        out.f32(uv[0]);
        out.f32(uv[1]);
    }
    out.end();

    out.begin(kFaceList);
    out.u16(static_cast<std::uint16_t>(mesh.triangles.size()));
    // Gathers face numbers by material while the faces are written. The map is ordered, so groups
    // come out by rising material index, and a material this mesh does not use gets no group.
    std::map<int, std::vector<std::uint16_t>> groups;
    for (std::size_t i = 0; i < mesh.triangles.size(); ++i) {
        const Triangle& t = mesh.triangles[i];
        out.u16(static_cast<std::uint16_t>(t.a));
        out.u16(static_cast<std::uint16_t>(t.b));
        out.u16(static_cast<std::uint16_t>(t.c));
        out.u16(0x0007);  // edge visibility flags: all three edges shown
        groups[t.material].push_back(static_cast<std::uint16_t>(i));
    }
    // Groups are children of the face list, so they must be written before it is closed. Each
    // names its material by text instead of index, and the index must be valid for the lookup.
    for (const auto& [material, faces] : groups) {
        out.begin(kFaceMaterial);
        out.name(model.materials[static_cast<std::size_t>(material)].name);
        out.u16(static_cast<std::uint16_t>(faces.size()));
        for (std::uint16_t f : faces) out.u16(f);
        out.end();
    }
    out.end();  // face list

    out.end();  // triangle mesh
    out.end();  // object
}

}  // namespace

// Pushes to both lists together so they stay the same length. Equal points are not merged, which
// lets adjoining faces keep separate vertices and a hard edge.
std::uint32_t Mesh::vertex(Vec3 p, float u, float v) {
    positions.push_back(p);
    uvs.push_back({u, v});
    return static_cast<std::uint32_t>(positions.size() - 1);
}

// Not normalised: the length is twice the triangle's area, and zero for a degenerate one. Callers
// may rely on its direction only.
Vec3 Mesh::faceNormal(const Triangle& t) const {
    const Vec3 a = positions[t.a];
    return cross(positions[t.b] - a, positions[t.c] - a);
}

// The three vertices must already be in the mesh, since their positions decide the order. For
// corners (0,0,0), (1,0,0), (0,0,1) the normal is (0,-1,0); with facing (0,1,0) the dot product is
// -1, so b and c are swapped. A dot product of zero keeps the order given.
void Mesh::triangle(int material, std::uint32_t a, std::uint32_t b, std::uint32_t c, Vec3 facing) {
    Triangle t{a, b, c, material};
    if (dot(faceNormal(t), facing) < 0.0f) std::swap(t.b, t.c);
    triangles.push_back(t);
}

int Model::material(const MaterialDef& def) {
    materials.push_back(def);
    return static_cast<int>(materials.size() - 1);
}

// The reference points into the vector, so a later call may reallocate and leave it dangling.
// Finish one mesh before adding the next.
Mesh& Model::mesh(const std::string& name) {
    meshes.push_back(Mesh{name, {}, {}, {}});
    return meshes.back();
}

std::size_t Model::triangleCount() const {
    std::size_t n = 0;
    for (const Mesh& m : meshes) n += m.triangles.size();
    return n;
}

// Reports the first problem found. An empty map name passes, because it means no texture, and a
// count of exactly 65535 still fits. The material index test is what keeps the name lookup in
// writeMesh within range.
std::string checkLimits(const Model& model) {
    for (const MaterialDef& m : model.materials) {
        if (m.name.empty() || m.name.size() > kMaxName) return "material name '" + m.name + "' too long or empty";
        if (m.map.size() > kMaxName) return "map name '" + m.map + "' too long";
    }
    for (const Mesh& mesh : model.meshes) {
        if (mesh.name.size() > kMaxName) return "object name '" + mesh.name + "' too long";
        if (mesh.positions.size() > kMaxCount) return "object '" + mesh.name + "' has too many vertices";
        if (mesh.triangles.size() > kMaxCount) return "object '" + mesh.name + "' has too many triangles";
        for (const Triangle& t : mesh.triangles) {
            if (t.material < 0 || static_cast<std::size_t>(t.material) >= model.materials.size())
                return "object '" + mesh.name + "' names an unknown material";
        }
    }
    return {};
}

writers::Bytes modelFile(const Model& model) {
    writers::ByteWriter out;
    out.begin(kMain);
    out.begin(kVersion);
    out.u32(3);
    out.end();
    out.begin(kEditor);
    out.begin(kMeshVersion);
    out.u32(3);
    out.end();
    // Materials go ahead of the objects, whose face groups refer to them by name.
    for (const MaterialDef& m : model.materials) writeMaterial(out, m);
    out.begin(kMasterScale);
    out.f32(1.0f);
    out.end();
    for (const Mesh& mesh : model.meshes) writeMesh(out, model, mesh);
    out.end();
    out.end();
    return out.take();
}

// --- primitives ----------------------------------------------------------

void surface(Mesh& mesh, int material, int ns, int nt, const SurfaceFn& fn, const FacingFn& facing) {
    // The mesh may already hold other shapes, so grid indices are offset by the vertices present
    // before this call.
    const std::uint32_t first = static_cast<std::uint32_t>(mesh.positions.size());
    for (int i = 0; i <= ns; ++i) {
        for (int j = 0; j <= nt; ++j) {
            // Dividing by the step count makes the last row and column land on exactly 1. Both
            // counts must be at least 1, or this divides by zero.
            const SurfacePoint sp = fn(float(i) / float(ns), float(j) / float(nt));
            mesh.vertex(sp.p, sp.u, sp.v);
        }
    }
    // Vertices were added with j running fastest, so a row is nt + 1 long: with nt = 2, at(1, 0)
    // is first + 3.
    auto at = [&](int i, int j) { return first + static_cast<std::uint32_t>(i * (nt + 1) + j); };
    for (int i = 0; i < ns; ++i) {
        for (int j = 0; j < nt; ++j) {
            const std::uint32_t a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
            // The midpoint of the diagonal a to c, which both triangles share, so one facing
            // serves the whole cell.
            const Vec3 centre = (mesh.positions[a] + mesh.positions[c]) * 0.5f;
            const Vec3 want = facing(centre);
            mesh.triangle(material, a, b, c, want);
            mesh.triangle(material, a, c, d, want);
        }
    }
}

void polygon(Mesh& mesh, int material, const std::vector<Vec3>& outline, Vec3 facing,
             const std::function<std::array<float, 2>(Vec3)>& uv) {
    std::vector<std::uint32_t> ids;
    for (const Vec3& p : outline) {
        const auto t = uv(p);
        ids.push_back(mesh.vertex(p, t[0], t[1]));
    }
    // A fan from the first corner, which covers the outline correctly only if it is convex. Five
    // corners give three triangles; fewer than three give none.
    for (std::size_t i = 1; i + 1 < ids.size(); ++i) mesh.triangle(material, ids[0], ids[i], ids[i + 1], facing);
}

// The corners go round the outline, and uvBox holds u and v for corner a, then u and v for the
// opposite corner c; b and d mix the two.
void quad(Mesh& mesh, int material, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 facing, std::array<float, 4> uvBox) {
    const std::uint32_t ia = mesh.vertex(a, uvBox[0], uvBox[1]);
    const std::uint32_t ib = mesh.vertex(b, uvBox[2], uvBox[1]);
    const std::uint32_t ic = mesh.vertex(c, uvBox[2], uvBox[3]);
    const std::uint32_t id = mesh.vertex(d, uvBox[0], uvBox[3]);
    mesh.triangle(material, ia, ib, ic, facing);
    mesh.triangle(material, ia, ic, id, facing);
}

void box(Mesh& mesh, int material, Vec3 centre, Vec3 half, bool bottom, Vec3 ax, Vec3 ay, Vec3 az) {
    const Vec3 axes[3] = {ax, ay, az};
    const float halves[3] = {half.x, half.y, half.z};
    for (int axis = 0; axis < 3; ++axis) {
        for (int side = -1; side <= 1; side += 2) {
            // Axis 1 with side -1 is the face along -ay. Leaving it out gives 20 vertices and 10
            // triangles instead of 24 and 12.
            if (axis == 1 && side < 0 && !bottom) continue;
            const Vec3 n = axes[axis] * float(side);
            // The other two axes, taken cyclically, span the face. They are the same for both
            // sides, so the corners wind the wrong way on one of them, and Mesh::triangle corrects
            // that from n.
            const Vec3 u = axes[(axis + 1) % 3] * halves[(axis + 1) % 3];
            const Vec3 v = axes[(axis + 2) % 3] * halves[(axis + 2) % 3];
            const Vec3 c = centre + n * halves[axis];
            quad(mesh, material, c - u - v, c + u - v, c + u + v, c - u + v, n);
        }
    }
}

FacingFn constantFacing(Vec3 direction) {
    return [direction](Vec3) { return direction; };
}

// Height is ignored and the vector is not unit length, which is enough because only the sign of
// its dot product is used.
FacingFn awayFromAxis(float x, float z) {
    return [x, z](Vec3 at) { return Vec3{at.x - x, 0.0f, at.z - z}; };
}

}  // namespace scene
