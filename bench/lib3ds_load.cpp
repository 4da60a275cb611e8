// Loads a .3ds file with lib3ds and runs its normal calculation on every
// mesh: the work that gives a drawable smooth-shaded mesh with that library,
// for timing the whole process next to our own loader.
//
//   lib3ds_load FILE.3ds
#include <lib3ds/file.h>
#include <lib3ds/mesh.h>

#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: lib3ds_load FILE.3ds\n");
        return 2;
    }
    Lib3dsFile* file = lib3ds_file_load(argv[1]);
    if (file == nullptr) {
        std::fprintf(stderr, "lib3ds cannot load %s\n", argv[1]);
        return 1;
    }
    std::size_t triangles = 0;
    std::size_t meshes = 0;
    double checksum = 0.0;  // keeps the normals observable
    std::vector<float> normals;  // three Lib3dsVector per face
    for (Lib3dsMesh* mesh = file->meshes; mesh != nullptr; mesh = mesh->next) {
        // One normal per face corner, smoothed over the mesh's smoothing groups.
        normals.resize(9 * static_cast<std::size_t>(mesh->faces));
        if (mesh->faces > 0) lib3ds_mesh_calculate_normals(mesh, reinterpret_cast<Lib3dsVector*>(normals.data()));
        for (const float n : normals) checksum += n;
        triangles += mesh->faces;
        ++meshes;
    }
    std::printf("lib3ds: %zu meshes, %zu triangles (normal sum %.3f)\n", meshes, triangles, checksum);
    lib3ds_file_free(file);
    return 0;
}
