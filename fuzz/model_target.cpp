// Fuzz target: a whole model load from a file's bytes (the walk, materials,
// texture maps and mesh finishing), then a first draw that records the
// meshes and a second that replays them; then the modern reading's load of
// the same bytes, its batches checked. Map chunks name the images laid
// out next to the model, so both image loaders run from here too.
#include <GL/gl.h>

#include <cstddef>
#include <cstdint>

#include "fuzz/harness.h"
#include "model/model_types.h"
#include "tools/writers/image_writer.h"

namespace {

writers::Picture checker(int width, int height, int bytesPerPixel) {
    writers::Picture picture(width, height, bytesPerPixel);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint8_t v = (x + y) % 2 ? 255 : 0;
            picture.set(x, y, v, 128, static_cast<std::uint8_t>(255 - v), 200);
        }
    return picture;
}

void writeImage(const char* name, const writers::Bytes& bytes) {
    fuzz::writeScratchFile(name, bytes.data(), bytes.size());
}

// The images map chunks can name: two that load, one cut short, one of a
// refused kind, one empty. Their names are in the dictionary.
void layOutImages() {
    static bool done = false;
    if (done) return;
    done = true;
    writeImage("a.bmp", writers::bmpFile(checker(4, 4, 3)));
    writeImage("b.tga", writers::tgaFile(checker(4, 2, 4)));
    writers::Bytes cut = writers::bmpFile(checker(8, 8, 4));
    cut.resize(cut.size() / 2);
    writeImage("c.bmp", cut);
    writers::Bytes mapped = writers::tgaFile(checker(2, 2, 3));
    mapped[1] = 1;  // colour-mapped
    writeImage("d.tga", mapped);
    writeImage("z.bmp", {});  // empty
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::setUp();
    layOutImages();
    const std::string path = fuzz::writeScratchFile("m.3ds", data, size);
    fuzz::GLNameScope names;
    Model3DS model(path.c_str(), 1.0f);
    model.draw(0, false);  // records
    // Replays without lighting, centred, with a texture laid over the model:
    // the other paths the scene takes.
    GLuint overlay = 0;
    glGenTextures(1, &overlay);
    glDisable(GL_LIGHTING);
    model.draw(overlay, true);
    glEnable(GL_LIGHTING);

    // The modern reading of the same bytes: its batches hold whole vertices
    // and triangles, index only their own vertices and have unit normals.
    Model3DS modern(path.c_str(), 1.0f, {.modernMeshes = true});
    for (const MeshObject& mesh : modern.meshes) {
        if (mesh.smoothingGroups.size() > mesh.faceIndices.size() / 3) __builtin_trap();
        for (const DrawBatch& batch : mesh.batches) {
            const std::size_t count = batch.positions.size() / 3;
            if (batch.positions.size() != 3 * count || batch.normals.size() != 3 * count ||
                (!batch.texCoords.empty() && batch.texCoords.size() != 2 * count) || batch.indices.size() % 3 != 0 ||
                (batch.indices.empty() && count % 3 != 0))
                __builtin_trap();
            for (const std::uint32_t index : batch.indices)
                if (index >= count) __builtin_trap();
            for (std::size_t v = 0; v < count; ++v) {
                const float* n = batch.normals.data() + 3 * v;
                const float length = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
                if (!(length > 0.99f && length < 1.01f)) __builtin_trap();
            }
        }
    }
    modern.draw(0, false);
    return 0;
}
