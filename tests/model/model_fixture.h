// Loading fixtures: model files built with the chunk writers, loaded through
// the real driver from data\m.3ds below a fresh current directory, with the
// console lines the load printed.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "model/chunk_ids.h"
#include "model/model_types.h"
#include "tests/support/temp_dir.h"
#include "tools/writers/model_writer.h"

using writers::ByteWriter;
using writers::Bytes;
using Body = std::function<void(ByteWriter&)>;

struct LoadResult {
    std::unique_ptr<Model3DS> model;
    std::vector<std::string> lines;
};

inline std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Files are written below the folder at the given relative paths ('/' only).
inline LoadResult loadFiles(const std::vector<std::pair<std::string, Bytes>>& files, const char* path,
                            float scale = 1.0f, const ModelLoadOptions& options = {}) {
    TempDir dir;
    ScopedCurrentDirectory here(dir.path());
    for (const auto& [relative, bytes] : files) dir.write(relative, bytes);
    testing::internal::CaptureStdout();
    auto model = std::make_unique<Model3DS>(path, scale, options);
    return {std::move(model), splitLines(testing::internal::GetCapturedStdout())};
}

inline LoadResult loadBytes(const Bytes& file, float scale = 1.0f,
                            std::vector<std::pair<std::string, Bytes>> extra = {},
                            const ModelLoadOptions& options = {}) {
    extra.emplace_back("data/m.3ds", file);
    return loadFiles(extra, "data\\m.3ds", scale, options);
}

// A file whose root and editor chunk hold what `body` writes.
inline Bytes modelFile(const Body& body) {
    ByteWriter w;
    writers::beginChunk(w, ChunkId::Main);
    writers::beginChunk(w, ChunkId::Editor);
    body(w);
    w.end();
    w.end();
    return w.take();
}

// A chunk of `id` around what `body` writes.
inline void chunk(ByteWriter& w, ChunkId id, const Body& body = {}) {
    writers::beginChunk(w, id);
    if (body) body(w);
    w.end();
}

inline void material(ByteWriter& w, const std::string& name, const Body& body = {}) {
    chunk(w, ChunkId::MaterialBlock, [&](ByteWriter& m) {
        writers::nameChunk(m, ChunkId::MaterialName, name);
        if (body) body(m);
    });
}

// One triangle (0,0,0), (1,0,0), (0,1,0) in file axes.
inline writers::ObjectData triangleObject(const std::string& name) {
    return {name, {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}, {}, {}};
}

inline std::vector<std::string> meshNames(const Model3DS& model) {
    std::vector<std::string> names;
    for (const MeshObject& mesh : model.meshes) names.push_back(mesh.name);
    return names;
}

inline std::vector<std::string> linesStartingWith(const std::vector<std::string>& lines, const std::string& prefix) {
    std::vector<std::string> found;
    for (const std::string& line : lines)
        if (line.rfind(prefix, 0) == 0) found.push_back(line);
    return found;
}
