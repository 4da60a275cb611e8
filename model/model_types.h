// The in-memory records of a loaded 3D Studio model. Plain data with public
// fields; the member operations live with the code that does the work:
// loading in model/, loadMap in texture/, finishing and drawing in render/.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_stamp.h"

class ChunkStream;
class MeshFinisher;
struct Model3DS;
namespace texture {
class ModelMaps;
}

using Colour = std::array<float, 3>;

// The header of one chunk as read from the file.
struct ChunkHeader {
    std::uint16_t id = 0;
    std::uint32_t length = 0;  // of the whole chunk, these 6 header bytes included
};

// How a model file is loaded. The default is the classic viewer's.
struct ModelLoadOptions {
    // Maps beyond the classic BMP and TGA loaders: PNG and JPEG maps, the BMP
    // and TGA kinds those loaders refuse, a map taken by what its bytes hold
    // rather than its name, and a missing map's namesake with another map
    // extension beside the model (texture/modern_map.h).
    bool modernMaps = false;
    // The meshes as their modeller shows them: normals from the smoothing
    // groups, the flat-shading, transparency and hidden-object settings,
    // copies placed by the keyframer, and each mesh drawn from vertex arrays
    // (`MeshObject::batches`) rather than the classic per-corner calls.
    bool modernMeshes = false;
    // With modernMeshes, a mesh's arrays as read (vertices, coordinates,
    // triangles, face groups, smoothing groups) are let go once its batches
    // are built: the batches hold all that is drawn, placed and walked, and
    // a large model then never holds both. True keeps them, for a look at
    // what the file said.
    bool keepReadArrays = false;
};

// One surface description, built from one material block.
struct Material {
    std::string name;
    // A block without a colour or fraction chunk keeps OpenGL's own default
    // material values, so undefined materials draw a stable neutral grey.
    Colour diffuse{0.8f, 0.8f, 0.8f};
    Colour ambient{0.2f, 0.2f, 0.2f};
    Colour specular{0.0f, 0.0f, 0.0f};
    float shininess = 0.0f;          // fraction, file percent x 0.01
    float shininessStrength = 0.0f;  // fraction that scales `specular`
    std::uint32_t texture = 0;       // GL texture name, meaningful when `textured`
    std::uint32_t bumpTexture = 0;   // GL texture name, meaningful when `bumpTextured`
    bool textured = false;
    bool bumpTextured = false;
    bool twoSided = false;
    std::uint32_t displayList = 0;  // GL list reserved when the block was read
    // Kept for `modernMeshes`; the classic drawing does not use them.
    float transparency = 0.0f;  // t as a fraction: drawn with alpha 1 - t
    bool flatShaded = false;    // the material's shading is flat
    bool mapHasAlpha = false;   // the texture map has texels with alpha below 1 (cut-outs)

    // Loads the image at `path` into a new texture object and records it in
    // the slot that `chunkId` names (0xA200 texture map, 0xA230 bump map).
    void loadMap(std::string path, int chunkId);
    // The same with `options`; with the defaults, exactly the above. With
    // modernMaps, the map alone, as the first of a model's maps.
    void loadMap(std::string path, int chunkId, const ModelLoadOptions& options);
    // A modern map among the model's `maps`: the texture shared with every
    // material that named the same file before, which `maps` records.
    void loadMap(std::string path, int chunkId, texture::ModelMaps& maps);
};

// With `modernMeshes`: one material's smooth or flat triangles of one mesh,
// ready for vertex arrays, a vertex per distinct corner (position, normal,
// coordinates); a flat batch's normals count only at each triangle's last corner.
struct DrawBatch {
    std::string material;
    std::vector<float> positions;        // x, y, z per vertex, model axes, scaled
    std::vector<float> normals;          // x, y, z per vertex, unit length
    std::vector<float> texCoords;        // u, v per vertex; empty when the mesh has none
    std::vector<std::uint32_t> indices;  // three vertex numbers per triangle; empty: the vertices in order, three a triangle
    std::uint32_t displayList = 0;       // when the drawing records the batch
    bool flat = false;                   // shaded flat: each triangle's normal at its last corner
};

// A 4 x 4 matrix, columns first, as OpenGL takes it.
using Matrix4 = std::array<float, 16>;

// One triangle mesh, built from one object chunk.
struct MeshObject {
    std::string name;
    Model3DS* owner = nullptr;  // not owning; models never move once loaded
    // The arrays as read; a modern mesh's are empty once finished (see
    // ModelLoadOptions::keepReadArrays).
    std::vector<float> vertices;            // x, y, z per vertex, model axes, scaled
    std::vector<float> normals;             // parallel to `vertices` once finished
    std::vector<std::uint16_t> faceIndices; // three vertex numbers per triangle
    std::vector<float> texCoords;           // u, v per vertex, as in the file
    // Material name -> triangle numbers while reading; three vertex numbers
    // per listed triangle once finished.
    std::map<std::string, std::vector<std::uint16_t>> faceGroups;
    // Material name -> the GL display list holding that group's triangles,
    // reserved when the group is first recorded. Each group of each mesh has
    // its own list, so meshes that share a material keep their own geometry.
    std::map<std::string, std::uint32_t> groupLists;

    // Kept with `modernMeshes`:
    std::vector<std::uint32_t> smoothingGroups;  // a group mask per face as read; empty without the chunk
    bool hidden = false;                         // the object is hidden in its modeller
    // The mesh's own axes as the file gives them (0x4160, file axes, not
    // scaled): the x, y and z axis vectors, then the origin.
    std::array<float, 12> meshMatrix{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    // Where the keyframer puts the mesh, in model axes, applied to the stored
    // vertices; empty: drawn once as stored.
    std::vector<Matrix4> placements;
    std::vector<DrawBatch> batches;  // built by finishMesh

    void finishMesh();
    // The same with the materials it names given, not read from `owner`.
    void finishMesh(const std::map<std::string, Material>& materials);
    void releaseReadArrays();
    void computeNormals();
    void expandFaceGroups();
    void draw(std::uint32_t overrideTexture, bool record);
};

// One model file.
struct Model3DS {
    std::string name;       // file name; the whole path until the path is split
    std::string directory;  // path up to and including its last '/' or '\'
    std::vector<MeshObject> meshes;
    std::map<std::string, Material> materials;
    float minX = 0.0f, maxX = 0.0f, minY = 0.0f, maxY = 0.0f, minZ = 0.0f, maxZ = 0.0f;
    float scale = 1.0f;
    std::array<float, 3> centre{0.0f, 0.0f, 0.0f};
    bool drawnOnce = false;
    bool loaded = false;  // the file was read as a 3DS file (it may still hold nothing)
    ModelLoadOptions options;  // as given to the constructor
    // The map paths the materials named, as handed to Material::loadMap
    // (the model's directory and the name in the file), in file order.
    std::vector<std::string> mapPaths;
    // With modernMaps: for each map path, lower-cased as it is read, the
    // file taken for it and that file's stamp when the load read it (none:
    // nothing was there). What a watch compares later versions with.
    struct MapVersion {
        std::string file;
        std::optional<platform::FileStamp> stamp;
    };
    std::map<std::string, MapVersion> mapVersions;
    // Every GL name the model made, so that a model that is replaced can
    // give them all back: lists reserved by material blocks, and textures,
    // each once (materials may share a modern map's texture). The face
    // groups' lists are in each mesh's `groupLists`.
    std::vector<std::uint32_t> materialLists;
    std::vector<std::uint32_t> textures;

    // Load-time working state.
    std::unique_ptr<MeshObject> currentMesh;
    std::unique_ptr<Material> currentMaterial;
    Colour lastColour{0.0f, 0.0f, 0.0f};
    float lastPercent = 0.0f;
    std::string lastMapName;
    texture::ModelMaps* maps = nullptr;  // the modern maps of the load under way, held by the loader
    MeshFinisher* finisher = nullptr;    // with modernMeshes, held by the outermost walk

    Model3DS() = default;
    // Loads the model file at `path`, printing one outcome line. Needs a
    // current GL context: material blocks reserve display lists.
    Model3DS(const char* path, float scale);
    // The same, its maps loaded as `options` say.
    Model3DS(const char* path, float scale, const ModelLoadOptions& options);
    Model3DS(const Model3DS&) = delete;
    Model3DS& operator=(const Model3DS&) = delete;

    void readChunks(ChunkStream& stream, std::int32_t start, std::int32_t length);
    void draw(std::uint32_t overrideTexture, bool centred);

    // Records the display lists that the first draw would record, without
    // drawing and with the GL state left as it was, so that the first frame
    // showing the model replays them instead of showing nothing.
    void recordLists();
    // Deletes every display list and texture the model made; it draws
    // nothing afterwards. Needs the GL context the model was loaded in.
    void releaseGlNames();
    // Takes over everything `newer` holds, GL names included, and leaves it
    // with this model's old contents. This object stays where it is, so
    // every pointer to it now points to the new version.
    void swapContents(Model3DS& newer);

private:
    Model3DS(Model3DS&&) = default;
    Model3DS& operator=(Model3DS&&) = default;
};
