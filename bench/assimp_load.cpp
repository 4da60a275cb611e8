// Imports a .3ds file with assimp, asking for what our loader delivers: a
// triangle list with smooth per-vertex normals. Flags beyond that (joining
// identical vertices, cache optimisation, tangents) would only add work that
// our loader does not do, so they are left out.
//
//   assimp_load FILE.3ds
#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: assimp_load FILE.3ds\n");
        return 2;
    }
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(argv[1], aiProcess_Triangulate | aiProcess_GenSmoothNormals);
    if (scene == nullptr) {
        std::fprintf(stderr, "assimp cannot load %s: %s\n", argv[1], importer.GetErrorString());
        return 1;
    }
    std::size_t triangles = 0;
    std::size_t vertices = 0;
    for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
        triangles += scene->mMeshes[m]->mNumFaces;
        vertices += scene->mMeshes[m]->mNumVertices;
    }
    std::printf("assimp: %u meshes, %zu triangles, %zu vertices\n", scene->mNumMeshes, triangles, vertices);
    return 0;
}
