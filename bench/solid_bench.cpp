// Solid-world benchmark (Google Benchmark): what walking on solid models
// costs.
//   - load: the large benchmark model (writers::gridModel's default, 78.6 MB,
//     2.6 M triangles) loaded by the real loader in a headless OSMesa context;
//   - build: its solid model made from the loaded model, with the solid
//     model's bytes against the loaded mesh arrays' bytes;
//   - walk on that terrain: one idle cycle of the walker, circling;
//   - walk among 10,000 placements of 3,000 models (boxes of several sizes,
//     turned and scattered over a floor 1,000 across, one to 100 square
//     units): one idle cycle, circling.
//
//   build-bench/bench/solid_bench [--benchmark_repetitions=5 ...]
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/walk/camera.h"
#include "app/walk/solid_world.h"
#include "app/walk/walker.h"
#include "bench/osmesa_context.h"
#include "model/model_types.h"
#include "tools/writers/model_writer.h"

namespace {

// A headless GL context for the loader (material blocks reserve lists).
void makeContext() { static OsMesaContext context(64, 64); }

const std::string& largeFile() {
    static const std::string path = [] {
        const std::string p = (std::filesystem::temp_directory_path() / "dolmira-solid-bench-large.3ds").string();
        const writers::Bytes bytes = writers::gridModel({});
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
        return p;
    }();
    return path;
}

template <class T>
std::size_t bytesOf(const std::vector<T>& list) {
    return list.capacity() * sizeof(T);
}

std::size_t meshBytes(const Model3DS& model) {
    std::size_t bytes = 0;
    for (const MeshObject& mesh : model.meshes) {
        bytes += bytesOf(mesh.vertices) + bytesOf(mesh.normals) + bytesOf(mesh.faceIndices) + bytesOf(mesh.texCoords);
        for (const auto& group : mesh.faceGroups) bytes += bytesOf(group.second);
    }
    return bytes;
}

// The large model, loaded once: its grids lie in x and z (the loader turns
// the file's z up into y up), 40 of them side by side along x, each x 0 to
// 254 and z 0 to -128 past the one before, a gentle wave in height.
Model3DS& terrainModel() {
    static std::unique_ptr<Model3DS> model = [] {
        makeContext();
        return std::make_unique<Model3DS>(largeFile().c_str(), 1.0f);
    }();
    return *model;
}

void BM_LoadLargeModel(benchmark::State& state) {
    makeContext();
    const std::string& path = largeFile();
    for (auto _ : state) {
        Model3DS model(path.c_str(), 1.0f);
        benchmark::DoNotOptimize(model.meshes.data());
    }
}
BENCHMARK(BM_LoadLargeModel)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BuildLargeSolidModel(benchmark::State& state) {
    Model3DS& terrain = terrainModel();
    std::size_t bytes = 0, triangles = 0;
    for (auto _ : state) {
        const auto solid = SolidModel::fromModel(terrain);
        bytes = solid->bytes();
        triangles = solid->triangleCount();
    }
    state.counters["triangles"] = double(triangles);
    state.counters["solid_MB"] = double(bytes) / 1048576.0;
    state.counters["mesh_MB"] = double(meshBytes(terrain)) / 1048576.0;
    state.counters["solid_per_mesh"] = double(bytes) / double(meshBytes(terrain));
}
BENCHMARK(BM_BuildLargeSolidModel)->Unit(benchmark::kMillisecond)->Iterations(3);

// Idle cycles of a held drag: half a unit a cycle, turning 0.01 a cycle (a
// circle of radius 50); after a refusal the eye turns a radian away and the
// speed is pressed again.
void walkCycles(benchmark::State& state, const SolidWorld& world, CameraState eye) {
    WalkArea area;
    area.walkRadius = 1e6;
    const SolidBody body;
    if (!standOnGround(eye, world)) state.SkipWithError("no ground at the start");
    eye.yawRate = 0.01;
    std::size_t refused = 0;
    for (auto _ : state) {
        eye.forwardSpeed = 0.5;
        advanceWalker(eye, area, world, body);
        if (eye.forwardSpeed == 0.0) {
            ++refused;
            eye.yaw += 1.0;  // a person turns away from what stopped them
        }
        // The state's address, not the double: Google Benchmark 1.7's
        // DoNotOptimize may hand a double to a general register and back.
        benchmark::DoNotOptimize(&eye);
        benchmark::ClobberMemory();
    }
    state.counters["refused"] = benchmark::Counter(double(refused), benchmark::Counter::kAvgIterations);
    state.counters["feet"] = eye.feetHeight;  // where the walk ended: on the ground, not in the air
}

void BM_WalkLargeTerrain(benchmark::State& state) {
    const SolidWorld world({{SolidModel::fromModel(terrainModel()), 0, 0, 0, 0}});
    walkCycles(state, world, [] {
        CameraState eye;
        eye.eyeX = 130.0;  // the circle, x 130 to 230 and z -110 to -10, stays on the first grid
        eye.eyeZ = -60.0;
        return eye;
    }());
}
BENCHMARK(BM_WalkLargeTerrain)->Unit(benchmark::kMicrosecond);

std::shared_ptr<const SolidModel> boxModel(double w, double h, double d) {
    std::vector<float> xyz;
    for (int i = 0; i < 8; ++i)
        xyz.insert(xyz.end(), {float((i & 1) ? w : -w), float((i & 2) ? h : 0.0), float((i & 4) ? d : -d)});
    // Corner i is at x (bit 0), y (bit 1), z (bit 2): bottom, top, -z, +z, -x, +x.
    const std::vector<std::uint32_t> corners = {0, 1, 5, 0, 5, 4, 2, 3, 7, 2, 7, 6, 0, 1, 3, 0, 3, 2,
                                                4, 5, 7, 4, 7, 6, 0, 2, 6, 0, 6, 4, 1, 3, 7, 1, 7, 5};
    return std::make_shared<const SolidModel>(std::move(xyz), corners);
}

void BM_WalkManyPlacements(benchmark::State& state) {
    std::mt19937 random(26);
    std::uniform_real_distribution<double> size(0.3, 2.0), spot(-500.0, 500.0), turn(0.0, 360.0);
    std::vector<std::shared_ptr<const SolidModel>> models;
    for (int i = 0; i < 3000; ++i) models.push_back(boxModel(size(random), 2 * size(random), size(random)));
    std::vector<SolidPlacement> placements;
    const std::vector<float> floor = {-520, 0, -520, 520, 0, -520, 520, 0, 520, -520, 0, 520};
    placements.push_back({std::make_shared<const SolidModel>(floor, std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3}),
                          0, 0, 0, 0});
    for (int i = 1; i < 10000; ++i)
        placements.push_back({models[std::size_t(i) % models.size()], spot(random), 0, spot(random), turn(random)});
    const SolidWorld world(placements);
    walkCycles(state, world, CameraState{});
}
BENCHMARK(BM_WalkManyPlacements)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
