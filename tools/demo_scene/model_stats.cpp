// dolmira_model_stats FILE...: loads each model file with the viewer's own
// loader (under a headless GL context, which loading needs) and prints one
// line per file of what it read, for comparison with an independent reader:
//   stats <file> objects=N vertices=N triangles=N groups=N materials=N textured=N down=N
//         min=X,Y,Z max=X,Y,Z
// where `down` counts vertices whose normal points more down than up.
// The loader's own console lines come before it.
#include <cstdio>

#include "model/model_types.h"
#include "tests/support/gl_context.h"

int main(int argc, char** argv) {
    HeadlessGL gl;
    for (int i = 1; i < argc; ++i) {
        const Model3DS model(argv[i], 1.0f);
        std::size_t vertices = 0, triangles = 0, groups = 0, down = 0;
        for (const MeshObject& mesh : model.meshes) {
            for (std::size_t n = 1; n < mesh.normals.size(); n += 3) down += mesh.normals[n] < -0.5f ? 1 : 0;
            vertices += mesh.vertices.size() / 3;
            triangles += mesh.faceIndices.size() / 3;
            groups += mesh.faceGroups.size();
        }
        std::size_t textured = 0;
        for (const auto& [name, material] : model.materials) textured += material.textured ? 1 : 0;
        std::printf("stats %s objects=%zu vertices=%zu triangles=%zu groups=%zu materials=%zu textured=%zu down=%zu "
                    "min=%.6f,%.6f,%.6f max=%.6f,%.6f,%.6f\n",
                    argv[i], model.meshes.size(), vertices, triangles, groups, model.materials.size(), textured, down,
                    model.minX,
                    model.minY, model.minZ, model.maxX, model.maxY, model.maxZ);
        std::fflush(stdout);
    }
    return 0;
}
