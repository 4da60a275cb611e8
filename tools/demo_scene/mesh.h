// Building triangle meshes for the demo scene in model axes (y up), with
// texture coordinates and a material per triangle, and writing a whole
// model as a 3DS chunk tree. Triangles are stored counter-clockwise as
// seen from the side their normal points to; every primitive takes the
// direction its faces must point and orders its corners to match.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/writers/byte_writer.h"

namespace scene {

struct Vec3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};
inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
};

// A material block as the model file stores it.
struct MaterialDef {
    std::string name;     // at most 19 bytes, so that its zero byte is read too
    Rgb ambient;
    Rgb diffuse;
    Rgb specular;
    int shininess = 0;    // percent
    int strength = 0;     // shininess strength, percent
    bool twoSided = false;
    std::string map;      // texture file name beside the model, lower case; empty: none
};

struct Triangle {
    std::uint32_t a = 0, b = 0, c = 0;
    int material = 0;  // index into Model::materials
};

// One object chunk: vertices with texture coordinates, and triangles.
struct Mesh {
    std::string name;
    std::vector<Vec3> positions;
    std::vector<std::array<float, 2>> uvs;
    std::vector<Triangle> triangles;

    std::uint32_t vertex(Vec3 p, float u = 0.0f, float v = 0.0f);
    // Adds a, b, c in the order that makes the face point along `facing`.
    void triangle(int material, std::uint32_t a, std::uint32_t b, std::uint32_t c, Vec3 facing);
    Vec3 faceNormal(const Triangle& t) const;
};

struct Model {
    std::vector<MaterialDef> materials;
    std::vector<Mesh> meshes;

    int material(const MaterialDef& def);  // adds it, returns its index
    Mesh& mesh(const std::string& name);   // adds an empty object
    std::size_t triangleCount() const;
};

// The whole model file. Positions are written in the file's axes: a model
// point (x, y, z) becomes (x, -z, y), which a loader turns back.
writers::Bytes modelFile(const Model& model);
// Empty when the model fits the format's limits, otherwise why not.
std::string checkLimits(const Model& model);

// --- primitives ----------------------------------------------------------

// A point of a parametric surface and its texture coordinates.
struct SurfacePoint {
    Vec3 p;
    float u = 0.0f, v = 0.0f;
};
using SurfaceFn = std::function<SurfacePoint(float s, float t)>;
using FacingFn = std::function<Vec3(Vec3 at)>;

// A grid of (ns + 1) x (nt + 1) shared vertices over s, t in [0, 1], so the
// surface shades smoothly; each face points along facing(its centre).
void surface(Mesh& mesh, int material, int ns, int nt, const SurfaceFn& fn, const FacingFn& facing);

// A flat polygon with its own vertices (a hard edge all round), given in
// order round its outline; it must be convex. uv maps a point to its
// texture coordinates.
void polygon(Mesh& mesh, int material, const std::vector<Vec3>& outline, Vec3 facing,
             const std::function<std::array<float, 2>(Vec3)>& uv);
void quad(Mesh& mesh, int material, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 facing,
          std::array<float, 4> uvBox = {0, 0, 1, 1});

// A box along the axes `ax`, `ay`, `az` (unit, at right angles), with half
// sizes `half`, each face with its own vertices. `bottom` false leaves out
// the face along -ay.
void box(Mesh& mesh, int material, Vec3 centre, Vec3 half, bool bottom = true,
         Vec3 ax = {1, 0, 0}, Vec3 ay = {0, 1, 0}, Vec3 az = {0, 0, 1});

// Facing helpers.
FacingFn constantFacing(Vec3 direction);
FacingFn awayFromAxis(float x, float z);  // outwards from a vertical axis

}  // namespace scene
