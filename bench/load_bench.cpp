// Load benchmark: times the real model loader on the .3ds files given, next
// to a reference that only reads the file, copies each list once into fresh
// arrays and runs the same mesh finishing. Also writes the large grid model.
//
//   load_bench [--repeat N] [--only real|reference] [--modern] FILE.3ds...
//   load_bench [--repeat N] --normals FILE.3ds...
//   load_bench --generate OUT.3ds [--objects N] [--vertices N] [--triangles N] [--smoothing]
//   load_bench --generate-scene-like OUT.3ds
//
// With --only, the one load also reports the process's peak resident memory
// next to the bytes the loaded model's arrays hold; --modern loads with the
// modern reading's meshes (`modernMeshes`). --normals times the
// classic per-vertex normals against the modern reading's normals from the
// smoothing groups with its vertex-array batches, on the file's meshes as
// read, before finishing.
#include <GL/gl.h>
#include <GL/osmesa.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "model/chunk_ids.h"
#include "model/model_types.h"
#include "platform/file_bytes.h"
#include "render/mesh_batches.h"
#include "render/smooth_normals.h"
#include "tools/writers/model_writer.h"

namespace {

using Clock = std::chrono::steady_clock;

// Wall time and processor time: on a shared machine the second is the one
// that shows the loader's own cost.
struct Stopwatch {
    // Both clocks start when the object is constructed, so declaring a Stopwatch begins the
    // measurement and assigning a fresh Stopwatch{} restarts it.
    Clock::time_point wall = Clock::now();
    std::clock_t cpu = std::clock();
};

// The result of one timed load. loadReference returns it with its zero defaults when the file
// cannot be read.
struct Figures {
    double seconds = 0;
    double cpuSeconds = 0;
    std::size_t triangles = 0;
    std::size_t arrayBytes = 0;  // what the loaded meshes' arrays hold
};

template <typename T>
std::size_t bytesOf(const std::vector<T>& list) {
    // Counts capacity rather than size, so room reserved but not filled is included: a float list
    // of 3000 values with room for 4096 counts as 16384 bytes.
    return list.capacity() * sizeof(T);
}

std::size_t arrayBytes(const MeshObject& mesh) {
    std::size_t bytes = bytesOf(mesh.vertices) + bytesOf(mesh.normals) + bytesOf(mesh.faceIndices) +
                        bytesOf(mesh.texCoords);
    // Adds the triangle lists of the groups; the material names that key them are left out, as is
    // the storage of the map itself.
    for (const auto& group : mesh.faceGroups) bytes += bytesOf(group.second);
    bytes += bytesOf(mesh.smoothingGroups);
    for (const DrawBatch& batch : mesh.batches)
        bytes += bytesOf(batch.positions) + bytesOf(batch.normals) + bytesOf(batch.texCoords) + bytesOf(batch.indices);
    return bytes;
}

// Takes the meshes by reference, so they must still be alive here. Both callers form this result
// before their meshes are destroyed, which keeps the cost of freeing out of the figures.
Figures stop(const Stopwatch& watch, const std::vector<MeshObject>& meshes) {
    Figures f;
    // The clocks are read before the loop below, so that counting triangles and bytes is not part
    // of the measured time.
    f.seconds = std::chrono::duration<double>(Clock::now() - watch.wall).count();
    f.cpuSeconds = static_cast<double>(std::clock() - watch.cpu) / CLOCKS_PER_SEC;
    for (const MeshObject& mesh : meshes) {
        f.triangles += mesh.faceIndices.size() / 3;
        f.arrayBytes += arrayBytes(mesh);
    }
    return f;
}

// The reference: a minimal walk over a trusted file that copies each list
// once into an array of its final size, then finishes every mesh. No axis
// change, no bounding box, no materials.
class ReferenceLoader {
public:
    // Keeps the pointer without copying, so the file's bytes must stay in place until the walk is
    // done.
    explicit ReferenceLoader(const unsigned char* data) : data_(data) {}

    // Visits the sibling chunks in [from, to), handing each body to chunk(), which calls back here
    // for containers. Requires from <= to, because the offsets are unsigned and a negative
    // difference would wrap to a huge one.
    void walk(std::size_t from, std::size_t to) {
        while (to - from >= kChunkHeaderSize) {
            std::uint16_t id;
            std::uint32_t length;
            // The header is a 2-byte id followed by a 4-byte length, unpadded. memcpy reads them
            // at odd offsets too; the values are taken in the host's byte order, which must be
            // little-endian like the format.
            std::memcpy(&id, data_ + from, 2);
            std::memcpy(&length, data_ + from + 2, 4);
            // The length includes the header. A smaller one, such as 0, would leave the loop
            // standing still, and a larger one would run past the parent. Either ends this level,
            // while the levels above carry on after the parent chunk.
            if (length < kChunkHeaderSize || length > to - from) return;
            chunk(static_cast<ChunkId>(id), from + kChunkHeaderSize, from + length);
            from += length;
        }
    }

    // In file order; the last one is the mesh that data chunks are filled into.
    std::vector<MeshObject> meshes;

private:
    void chunk(ChunkId id, std::size_t at, std::size_t end) {
        const bool meshData = id == ChunkId::VertexList || id == ChunkId::TexCoords || id == ChunkId::FaceList ||
                              id == ChunkId::FaceGroup || id == ChunkId::SmoothingGroups;
        // These chunks write to meshes.back(), which is undefined on an empty vector, so data that
        // comes before the first object is dropped.
        if (meshData && meshes.empty()) return;
        switch (id) {
            case ChunkId::Main:
            case ChunkId::Editor:
            case ChunkId::TriangleMesh: walk(at, end); break;
            case ChunkId::Object:
                // Added for each object chunk, whatever it contains, so an object without a
                // triangle mesh leaves an entry with empty lists.
                meshes.emplace_back();
                // name() moves `at` past the text, so the walk on the next line starts at the
                // first sub-chunk and not inside the name.
                meshes.back().name = name(at, end);
                walk(at, end);
                break;
            case ChunkId::VertexList: copyList(meshes.back().vertices, at, end, 3); break;
            case ChunkId::TexCoords: copyList(meshes.back().texCoords, at, end, 2); break;
            case ChunkId::FaceList: {
                if (end - at < 2) break;
                const std::size_t count = u16(at);
                // Dividing the room left gives the number of whole 8-byte records that fit; a list
                // that claims more is skipped entirely. The subtraction cannot wrap, since the
                // check above ensures two bytes for the count.
                if ((end - at - 2) / 8 < count) break;
                auto& faces = meshes.back().faceIndices;
                faces.resize(3 * count);
                // A record is three 16-bit corner indices and a 16-bit flag word; 6 of its 8 bytes
                // are copied. With a count of 2, the records start at offsets 2 and 10 of the
                // body.
                for (std::size_t i = 0; i < count; ++i) std::memcpy(&faces[3 * i], data_ + at + 2 + 8 * i, 6);
                // Face groups and smoothing masks are sub-chunks after the records, from offset 18
                // for 2 triangles. The indices must be in place first, because the smoothing case
                // takes the triangle count from them. A nested object could reallocate `meshes`,
                // so `faces` must not be used after this call.
                walk(at + 2 + 8 * count, end);
                break;
            }
            case ChunkId::FaceGroup: {
                const std::string material = name(at, end);
                // The entry is created even if the list turns out too short to copy. A second
                // group with the same material in this mesh replaces the first one's triangles
                // instead of adding to them.
                copyList(meshes.back().faceGroups[material], at, end, 1);
                break;
            }
            case ChunkId::SmoothingGroups: {  // no count: a mask per triangle
                auto& masks = meshes.back().smoothingGroups;
                // Bounded by both the triangles and the bytes present: 100 triangles with 240
                // bytes of masks give 60 masks, and surplus masks are ignored.
                masks.resize(std::min(meshes.back().faceIndices.size() / 3, (end - at) / 4));
                std::memcpy(masks.data(), data_ + at, 4 * masks.size());
                break;
            }
            default: break;
        }
    }

    // Has no bounds check of its own; callers make sure that two bytes remain.
    std::uint16_t u16(std::size_t at) const {
        std::uint16_t v;
        std::memcpy(&v, data_ + at, 2);
        return v;
    }

    // Reads a name and moves `at` past its zero byte.
    std::string name(std::size_t& at, std::size_t end) const {
        const auto* start = reinterpret_cast<const char*>(data_ + at);
        // The search stops at the chunk's end, so a name without a zero byte takes the rest of the
        // body.
        const std::size_t length = strnlen(start, end - at);
        // "box" with its zero byte moves `at` by 4. A name that fills the body unterminated moves
        // it just to `end`, keeping at <= end for the subtractions that follow.
        at += std::min(length + 1, end - at);
        return std::string(start, length);
    }

    template <typename T>
    void copyList(std::vector<T>& list, std::size_t at, std::size_t end, std::size_t perElement) {
        // On this and the next early return the list keeps what it held before.
        if (end - at < 2) return;
        // The stored count is in elements, not values: 100 vertices at 3 values each give n = 300,
        // which takes 1200 bytes when a value is 4 bytes. The largest n is 3 * 65535, far from
        // overflowing.
        const std::size_t n = u16(at) * perElement;
        if ((end - at - 2) / sizeof(T) < n) return;
        list.resize(n);
        std::memcpy(list.data(), data_ + at + 2, n * sizeof(T));
    }

    const unsigned char* data_;
};

Figures loadReal(const std::string& path, const ModelLoadOptions& options) {
    const Stopwatch watch;
    // Construction is the whole timed load. The model stays alive until the figures have been
    // taken from its meshes, and is destroyed after that.
    const auto model = std::make_unique<Model3DS>(path.c_str(), 1.0f, options);
    return stop(watch, model->meshes);
}

Figures loadReference(const std::string& path) {
    const Stopwatch watch;
    // Opened after the stopwatch starts, so reading the file counts toward the reference's time.
    const platform::FileBytes file(path);
    if (file.status() != platform::FileBytes::Status::Read) return {};
    ReferenceLoader reference(file.data());
    reference.walk(0, file.size());
    // Finishing waits until the walk is over, when every list of a mesh has arrived, whatever
    // order the chunks came in.
    for (MeshObject& mesh : reference.meshes) mesh.finishMesh();
    return stop(watch, reference.meshes);
}

// Takes a copy, so sorting leaves the caller's samples in run order. The list must not be empty,
// which holds because repeat is at least 1. An even count gives the upper middle: index 2 of 4
// values.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The classic normals and the modern normals with batches, each on fresh
// copies of the meshes as read, alternating; processor time, medians.
int timeNormals(const std::vector<std::string>& files, int repeat) {
    for (const std::string& path : files) {
        const platform::FileBytes file(path);
        if (file.status() != platform::FileBytes::Status::Read) {
            std::fprintf(stderr, "cannot read %s\n", path.c_str());
            return 1;
        }
        ReferenceLoader read(file.data());
        read.walk(0, file.size());
        std::size_t triangles = 0, masked = 0, batchVertices = 0, corners = 0;
        for (const MeshObject& mesh : read.meshes) {
            triangles += mesh.faceIndices.size() / 3;
            masked += mesh.smoothingGroups.size();
        }
        const std::map<std::string, Material> materials;  // none flat-shaded, as in the grid model
        std::vector<double> classic, groupsOnly, modern;
        render::CornerNormals cornerNormals;
        for (int r = 0; r < repeat; ++r) {
            // Copied before the stopwatch starts, so the copying is not timed.
            std::vector<MeshObject> meshes = read.meshes;
            Stopwatch watch;
            for (MeshObject& mesh : meshes) mesh.computeNormals();
            classic.push_back(static_cast<double>(std::clock() - watch.cpu) / CLOCKS_PER_SEC);
            watch = Stopwatch{};
            // Works on the shared meshes directly: they are const here and the result goes to
            // cornerNormals, so no fresh copy is needed.
            for (const MeshObject& mesh : read.meshes)
                render::smoothingGroupNormals(mesh.vertices, mesh.faceIndices, mesh.smoothingGroups, {}, cornerNormals);
            groupsOnly.push_back(static_cast<double>(std::clock() - watch.cpu) / CLOCKS_PER_SEC);
            // Drops the normals that computeNormals left, so the batches are built from the meshes
            // as read.
            meshes = read.meshes;
            watch = Stopwatch{};
            for (MeshObject& mesh : meshes) mesh.batches = render::buildBatches(mesh, materials);
            modern.push_back(static_cast<double>(std::clock() - watch.cpu) / CLOCKS_PER_SEC);
            // Reset in each run, so the printed totals are those of one run and not `repeat` times
            // as large.
            batchVertices = corners = 0;
            for (const MeshObject& mesh : meshes) {
                for (const DrawBatch& batch : mesh.batches) {
                    batchVertices += batch.positions.size() / 3;
                    corners += batch.indices.size();
                }
            }
        }
        std::printf("%s: %zu triangles, %zu with a smoothing mask; batches: %zu vertices for %zu corners; "
                    "processor time, median of %d\n",
                    path.c_str(), triangles, masked, batchVertices, corners, repeat);
        std::printf("  classic normals           %8.2f ms\n", median(classic) * 1e3);
        std::printf("  groups' normals           %8.2f ms  ratio %.2f\n", median(groupsOnly) * 1e3,
                    median(groupsOnly) / median(classic));
        std::printf("  groups' normals + batches %8.2f ms  ratio %.2f\n", median(modern) * 1e3,
                    median(modern) / median(classic));
    }
    return 0;
}

// MB and Mtriangles are decimal millions: 50,000,000 bytes in 0.25 s print as 200.0 MB/s. The wall
// and cpu halves share the same byte and triangle counts.
void printFigures(const char* what, double seconds, double cpuSeconds, std::size_t bytes, std::size_t triangles) {
    std::printf("  %-9s wall %8.2f ms  %7.1f MB/s  %6.2f Mtriangles/s | cpu %8.2f ms  %7.1f MB/s  %6.2f Mtriangles/s\n",
                what, seconds * 1e3, bytes / seconds / 1e6, triangles / seconds / 1e6, cpuSeconds * 1e3,
                bytes / cpuSeconds / 1e6, triangles / cpuSeconds / 1e6);
}

int generate(const char* out, const writers::GridModelShape& shape) {
    const writers::Bytes bytes = writers::gridModel(shape);
    if (!writers::writeFile(out, bytes)) {
        std::fprintf(stderr, "cannot write %s\n", out);
        return 1;
    }
    std::printf("wrote %s: %zu bytes, %d objects x %d vertices x %d triangles%s\n", out, bytes.size(), shape.objects,
                shape.vertices, shape.triangles, shape.smoothingGroups ? ", smoothing groups" : "");
    return 0;
}

// A count for a 16-bit list: 1 to 65535.
std::uint16_t listCount(const char* text) {
    // Clamped before the cast, which would otherwise wrap 65536 to 0. Text that is not a number
    // reads as 0 and becomes 1.
    return static_cast<std::uint16_t>(std::clamp(std::atoi(text), 1, 65535));
}

// Resident memory now, from /proc/self/statm (in pages).
double residentMB() {
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr) return 0.0;
    unsigned long size = 0, resident = 0;
    const int read = std::fscanf(statm, "%lu %lu", &size, &resident);
    std::fclose(statm);
    // With 4096-byte pages, 512 resident pages give 2.0 MB. Unless both fields were read the
    // result is 0.
    return read == 2 ? resident * (sysconf(_SC_PAGESIZE) / 1048576.0) : 0.0;
}

// The highest value over the process's whole life, which does not fall when memory is freed. With
// several files, a later one's figure therefore includes the peaks of those before it.
double peakResidentMB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;  // kilobytes on Linux
}

}  // namespace

int main(int argc, char** argv) {
    int repeat = 5;
    std::string only;
    std::vector<std::string> files;
    const char* generateTo = nullptr;
    bool normals = false;
    ModelLoadOptions options;
    writers::GridModelShape shape;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option that takes a value matches only if an argument follows; standing last, it
        // falls through to the final branch and is treated as a file name.
        if (arg == "--repeat" && i + 1 < argc) {
            repeat = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--only" && i + 1 < argc) {
            only = argv[++i];
        } else if (arg == "--generate-scene-like" && i + 1 < argc) {
            // Runs at once and ends the program, so arguments after it are not looked at.
            const writers::Bytes bytes = writers::sceneLikeModel({});
            if (!writers::writeFile(argv[i + 1], bytes)) return 1;
            std::printf("wrote %s: %zu bytes, shaped like an exported scene\n", argv[i + 1], bytes.size());
            return 0;
        } else if (arg == "--modern") {
            options.modernMeshes = true;
        } else if (arg == "--normals") {
            normals = true;
        } else if (arg == "--smoothing") {
            shape.smoothingGroups = true;
        } else if (arg == "--generate" && i + 1 < argc) {
            generateTo = argv[++i];
        } else if (arg == "--objects" && i + 1 < argc) {
            shape.objects = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--vertices" && i + 1 < argc) {
            shape.vertices = listCount(argv[++i]);
        } else if (arg == "--triangles" && i + 1 < argc) {
            shape.triangles = listCount(argv[++i]);
        } else {
            files.push_back(arg);
        }
    }
    // Handled after the loop, so the shape options may come before or after --generate. It takes
    // precedence over --normals and over any files named.
    if (generateTo != nullptr) return generate(generateTo, shape);
    if (normals && !files.empty()) return timeNormals(files, repeat);
    if (files.empty()) {
        std::fprintf(stderr,
                     "usage: load_bench [--repeat N] [--only real|reference] [--modern] FILE.3ds...\n"
                     "       load_bench [--repeat N] --normals FILE.3ds...\n"
                     "       load_bench --generate OUT.3ds [--objects N] [--vertices N] [--triangles N] [--smoothing]\n"
                     "       load_bench --generate-scene-like OUT.3ds\n");
        return 2;
    }

    // Loading reserves display lists and texture objects: a real context.
    OSMesaContext context = OSMesaCreateContextExt(OSMESA_RGBA, 24, 0, 0, nullptr);
    // OSMesa draws into this memory, so it has to outlive the context's use: 64 x 64 pixels of 4
    // bytes.
    std::vector<unsigned char> buffer(64 * 64 * 4);
    if (context == nullptr || !OSMesaMakeCurrent(context, buffer.data(), GL_UNSIGNED_BYTE, 64, 64)) {
        std::fprintf(stderr, "no OSMesa context\n");
        return 1;
    }

    for (const std::string& path : files) {
        std::error_code error;
        const auto bytes = static_cast<std::size_t>(std::filesystem::file_size(path, error));
        if (!only.empty()) {
            const double before = residentMB();
            // Any value other than "reference" selects the real loader. This path does a single
            // load and ignores --repeat, since repeated loads would blur the memory peak.
            const Figures f = only == "reference" ? loadReference(path) : loadReal(path, options);
            std::printf("%s: %zu bytes, %zu triangles\n", path.c_str(), bytes, f.triangles);
            printFigures(only.c_str(), f.seconds, f.cpuSeconds, bytes, f.triangles);
            const double arraysMB = f.arrayBytes / 1048576.0;
            // The process holds the GL library and its context before the
            // load starts; the second ratio leaves that out.
            std::printf("  memory    peak resident %.1f MB (%.1f MB before loading), arrays %.1f MB, ratio %.2f "
                        "(%.2f without the start)\n",
                        peakResidentMB(), before, arraysMB, peakResidentMB() / arraysMB,
                        (peakResidentMB() - before) / arraysMB);
            continue;
        }
        std::vector<double> real, reference, realCpu, referenceCpu;
        std::size_t triangles = 0;
        // Alternating, so that both see the same state of caches and allocator.
        for (int r = 0; r < repeat; ++r) {
            const Figures ref = loadReference(path);
            const Figures own = loadReal(path, options);
            // A mismatch is reported, but the run goes on and its times are still counted.
            if (ref.triangles != own.triangles) {
                std::fprintf(stderr, "%s: the loaders disagree (%zu and %zu triangles)\n", path.c_str(),
                             own.triangles, ref.triangles);
            }
            reference.push_back(ref.seconds);
            real.push_back(own.seconds);
            referenceCpu.push_back(ref.cpuSeconds);
            realCpu.push_back(own.cpuSeconds);
            triangles = own.triangles;
        }
        std::printf("%s: %zu bytes, %zu triangles, median of %d\n", path.c_str(), bytes, triangles, repeat);
        printFigures("loader", median(real), median(realCpu), bytes, triangles);
        printFigures("reference", median(reference), median(referenceCpu), bytes, triangles);
        // A ratio of the two medians, not a median of per-run ratios: 30 ms against 20 ms prints
        // 1.50, and above 1 the real loader is the slower one.
        std::printf("  ratio     wall %.2f, cpu %.2f (loader / reference, medians)\n", median(real) / median(reference),
                    median(realCpu) / median(referenceCpu));
    }
    OSMesaDestroyContext(context);
    return 0;
}
