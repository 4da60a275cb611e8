// Hostile and broken files: every row must load to the end without a fault
// and keep what was readable. The truncation sweep feeds the walk every
// prefix of a valid file, each in a fresh allocation of exactly its size.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "model/chunk_stream.h"
#include "tests/model/model_fixture.h"
#include "tests/support/gl_context.h"

namespace {

using Lines = std::vector<std::string>;
// Given to the chunks whose length field is wrong on purpose, so that a row tests how the length
// is followed and not how some list or property is read.
constexpr auto kUnlisted = static_cast<ChunkId>(0x1234);

// One row of the table. `file` is a function so that the bytes are built only when the row runs,
// and `check` runs after expectDrawable, so it holds only what is particular to the row. It
// returns void because gtest's ASSERT macros need that; a failed ASSERT leaves only the check.
struct MalformedCase {
    const char* name;
    std::function<Bytes()> file;
    std::function<void(const Model3DS&)> check;
};

// gtest finds this overload by argument type and prints the row's name instead of a dump of the
// struct's bytes.
void PrintTo(const MalformedCase& c, std::ostream* os) { *os << c.name; }

// Every mesh the loader keeps is safe to draw: finished, and every group
// entry a vertex number inside the vertex list.
void expectDrawable(const Model3DS& m) {
    for (const MeshObject& mesh : m.meshes) {
        SCOPED_TRACE(mesh.name);
        if (m.options.modernMeshes && !m.options.keepReadArrays) {
            // Drawn from its batches alone; the arrays as read are let go.
            EXPECT_TRUE(mesh.vertices.empty() && mesh.faceIndices.empty() && mesh.texCoords.empty() &&
                        mesh.smoothingGroups.empty() && mesh.faceGroups.empty());
            // The checks below read the released arrays, and the first of them would fail on an
            // empty face list. The batches that remain are looked at by expectBatchesSound.
            continue;
        }
        EXPECT_FALSE(mesh.faceIndices.empty());
        // Modern meshes draw from their batches, without classic normals.
        EXPECT_EQ(mesh.normals.size(), m.options.modernMeshes ? 0u : mesh.vertices.size());
        // Three floats make a vertex, so the division by 3 further down gives the exact vertex
        // count.
        EXPECT_EQ(mesh.vertices.size() % 3, 0u);
        EXPECT_EQ(mesh.faceIndices.size() % 3, 0u);
        // Only the group entries must be in range. faceIndices keeps the numbers as the file has
        // them, as the row OutOfRangeNumbersAreLeftOut shows with its 9 among three vertices.
        for (const auto& [name, corners] : mesh.faceGroups) {
            EXPECT_EQ(corners.size() % 3, 0u);
            for (const std::uint16_t v : corners) EXPECT_LT(v, mesh.vertices.size() / 3);
        }
    }
}

// An object "a" whose mesh holds one triangle followed by what `tail` writes.
Body objectWithTail(const std::string& name, const Body& tail) {
    // Captured by value, because the returned body is called after the name and the tail passed
    // in, often temporaries, are gone.
    return [=](ByteWriter& w) {
        writers::beginChunk(w, ChunkId::Object);
        w.name(name);
        writers::beginChunk(w, ChunkId::TriangleMesh);
        writers::vertexList(w, {0, 0, 0, 1, 0, 0, 0, 1, 0});
        writers::beginChunk(w, ChunkId::FaceList);
        writers::faceRecords(w, {0, 1, 2});
        w.end();
        // Written before the mesh chunk is closed, so the tail is a sibling of the face list:
        // whatever breaks in it comes after a complete triangle.
        tail(w);
        w.end();
        w.end();
    };
}

// A chunk header with a chosen length and nothing after it.
Body bareHeader(ChunkId id, std::uint32_t length) {
    // Written by hand instead of as a begin and end pair, which would put in the true length. A
    // chunk's length counts its own 6 header bytes, so a value below 6 cannot be true of any
    // chunk.
    return [=](ByteWriter& w) {
        w.u16(chunkValue(id));
        w.u32(length);
    };
}

// Chunk `id` nested `depth` times, `inner` written inside each level.
void nested(ByteWriter& w, ChunkId id, int depth, const Body& inner) {
    for (int i = 0; i < depth; ++i) {
        writers::beginChunk(w, id);
        inner(w);
    }
    // Nothing is closed until the last level is open; an end inside the loop above would make
    // siblings instead of a nest.
    for (int i = 0; i < depth; ++i) w.end();
}

// A file cut right after `body` wrote its bytes: the root and editor chunk
// claim to end exactly there.
Bytes unclosed(const Body& body) { return modelFile(body); }

const MalformedCase kMalformedCases[] = {
    {"ZeroLengthChunkEndsTheObjectWalk",
     [] {
         return modelFile([](ByteWriter& w) {
             objectWithTail("a", [](ByteWriter& t) {
                 // Following a length of 0 would bring the walk back to this same header for ever.
                 // The coordinates behind it must stay unread, while "b", outside the object, must
                 // still load.
                 bareHeader(kUnlisted, 0)(t);
                 writers::texCoordList(t, {1, 1, 1, 1, 1, 1});
             })(w);
             writers::objectChunk(w, triangleObject("b"));
         });
     },
     [](const Model3DS& m) {
         EXPECT_EQ(meshNames(m), (Lines{"a", "b"}));
         // A failed EXPECT does not stop the check, so the list is tested before its first entry
         // is used.
         if (!m.meshes.empty()) {
             EXPECT_TRUE(m.meshes[0].texCoords.empty());
         }
     }},
    {"ShortChunkAtTopLevelIsPassedOver",
     [] {
         return modelFile([](ByteWriter& w) {
             writers::objectChunk(w, triangleObject("a"));
             // Three is less than the header's own 6 bytes. Between objects the walk must still
             // reach "b", whereas inside an object, as in the row above, a bad length ends that
             // object's walk.
             bareHeader(kUnlisted, 3)(w);
             writers::objectChunk(w, triangleObject("b"));
         });
     },
     [](const Model3DS& m) { EXPECT_EQ(meshNames(m), (Lines{"a", "b"})); }},
    {"HugeLengthSkipsTheRestOfItsObjectOnly",
     [] {
         return modelFile([](ByteWriter& w) {
             objectWithTail("a", [](ByteWriter& t) {
                 // Added as a signed number, this length would send the walk backwards. As an
                 // unsigned one it covers everything up to the end of "a", the coordinates
                 // included, but must not swallow "b".
                 bareHeader(kUnlisted, 0xFFFFFFFAu)(t);  // -6 if it were read as signed
                 writers::texCoordList(t, {1, 1, 1, 1, 1, 1});
             })(w);
             writers::objectChunk(w, triangleObject("b"));
         });
     },
     [](const Model3DS& m) {
         EXPECT_EQ(meshNames(m), (Lines{"a", "b"}));
         if (!m.meshes.empty()) {
             EXPECT_TRUE(m.meshes[0].texCoords.empty());
         }
     }},
    {"ObjectLengthPastTheEndOfTheFile",
     [] {
         ByteWriter w;
         writers::beginChunk(w, ChunkId::Main);
         writers::objectChunk(w, triangleObject("a"));
         writers::beginChunk(w, ChunkId::Object);
         w.name("b");
         // The lists stand directly in the object, with no TriangleMesh chunk around them, and the
         // check expects them to be read all the same.
         writers::vertexList(w, {0, 0, 0, 2, 0, 0, 0, 2, 0});
         writers::beginChunk(w, ChunkId::FaceList);
         writers::faceRecords(w, {0, 1, 2});
         // The face list and then its object claim a million bytes each, far past the end of the
         // file; only the root is closed with a plain end.
         w.end(1000000);
         w.end(1000000);
         w.end();
         return w.take();
     },
     [](const Model3DS& m) {
         EXPECT_EQ(meshNames(m), (Lines{"a", "b"}));
         // The 2 comes from the second vertex of "b", so the vertices of the overlong object did
         // count towards the bounds.
         EXPECT_EQ(m.maxX, 2.0f);
     }},
    {"FaceCountPastTheEndKeepsTheWholeRecordsThere",
     [] {
         return unclosed([](ByteWriter& w) {
             writers::beginChunk(w, ChunkId::Object);
             w.name("a");
             writers::vertexList(w, {0, 0, 0, 1, 0, 0, 0, 1, 0});
             writers::beginChunk(w, ChunkId::FaceList);
             w.u16(500);  // two whole records and half of one follow
             // A record is four numbers, three corners and one that is not kept as a corner. So 0
             // 1 2 (0) and 2 1 0 (0) give the six indices expected below, and the last 1 2 is
             // dropped.
             for (std::uint16_t v : {0, 1, 2, 0, 2, 1, 0, 0, 1, 2}) w.u16(v);
             w.end();
             w.end();
         });
     },
     [](const Model3DS& m) {
         ASSERT_EQ(meshNames(m), Lines{"a"});
         EXPECT_EQ(m.meshes[0].faceIndices, (std::vector<std::uint16_t>{0, 1, 2, 2, 1, 0}));
     }},
    {"VertexCountPastTheEndKeepsTheWholeVerticesThere",
     [] {
         return unclosed([](ByteWriter& w) {
             writers::beginChunk(w, ChunkId::Object);
             w.name("a");
             writers::beginChunk(w, ChunkId::FaceList);
             // The face list comes first because the overlong vertex count would otherwise run
             // into it. Its face uses only vertices 0 and 1, the two that can be read whole, and
             // gives the mesh the face it needs to be kept.
             writers::faceRecords(w, {0, 1, 1});
             w.end();
             writers::beginChunk(w, ChunkId::VertexList);
             w.u16(1000);  // two vertices and a stray float follow
             for (float f : {-1.0f, 2.0f, 3.0f, 5.0f, 0.0f, 0.0f, 9.0f}) w.f32(f);
             w.end();
             w.end();
         });
     },
     [](const Model3DS& m) {
         ASSERT_EQ(meshNames(m), Lines{"a"});
         // Stored as (x, z, −y): the file's (−1, 2, 3) becomes (−1, 3, −2).
         EXPECT_EQ(m.meshes[0].vertices, (std::vector<float>{-1, 3, -2, 5, 0, 0}));
         EXPECT_EQ(m.minX, -1.0f);
         // The stray 9 would have been the x of a third vertex; a maximum of 5 shows that it did
         // not reach the bounds.
         EXPECT_EQ(m.maxX, 5.0f);
     }},
    {"ListRunningPastItsChunkIsFollowedFromWhereItStopped",
     [] {
         return modelFile([](ByteWriter& w) {
             writers::beginChunk(w, ChunkId::Object);
             w.name("a");
             writers::vertexList(w, {0, 0, 0, 1, 0, 0, 0, 1, 0});
             writers::beginChunk(w, ChunkId::TexCoords);
             w.u16(3);  // two pairs follow: the third is read from the face list
             for (float f : {0.5f, 0.5f, 1.0f, 1.0f}) w.f32(f);
             // The claimed length is the header, the count and three pairs of 8 bytes. Only two
             // pairs are written, so the last 8 bytes claimed are the next chunk's 6-byte header
             // and its 2-byte count.
             w.end(6 + 2 + 24);
             writers::beginChunk(w, ChunkId::FaceList);
             writers::faceRecords(w, {0, 1, 2});
             w.end();
             w.end();
         });
     },
     [](const Model3DS& m) {
         // The walk goes on after the bytes read as coordinates, inside the
         // face list's records, and never reads the face list itself.
         EXPECT_TRUE(m.meshes.empty());
         // The object is dropped for want of faces, yet its vertices have already widened the
         // bounds.
         EXPECT_EQ(m.maxX, 1.0f);
     }},
    {"GroupCountPastTheEndKeepsTheEntriesThere",
     [] {
         return unclosed([](ByteWriter& w) {
             writers::beginChunk(w, ChunkId::Object);
             w.name("a");
             writers::vertexList(w, {0, 0, 0, 1, 0, 0, 0, 1, 0});
             writers::beginChunk(w, ChunkId::FaceList);
             writers::faceRecords(w, {0, 1, 2});
             // A group belongs inside the face list, after the records, since its entries are
             // numbers of faces in that list.
             writers::beginChunk(w, ChunkId::FaceGroup);
             w.name("g");
             w.u16(100);
             w.u16(0);
             w.u8(0);  // half an entry
             w.end();
             w.end();
             w.end();
         });
     },
     [](const Model3DS& m) {
         ASSERT_EQ(meshNames(m), Lines{"a"});
         // The one whole entry, face 0, is stored as the three vertex numbers of its corners.
         EXPECT_EQ(m.meshes[0].faceGroups.at("g"), (std::vector<std::uint16_t>{0, 1, 2}));
     }},
    {"OutOfRangeNumbersAreLeftOut",
     [] {
         return modelFile([](ByteWriter& w) {
             // Of the group's entries, face 1 has a corner 9 where there are three vertices, and
             // face 7 does not exist among two faces. Only face 0 is left, giving the corners 0,
             // 1, 2.
             writers::objectChunk(w, {"a", {0, 0, 0, 1, 0, 0, 0, 0, 1}, {0, 1, 2, 0, 1, 9}, {{"g", {1, 0, 7}}}, {}});
         });
     },
     [](const Model3DS& m) {
         ASSERT_EQ(meshNames(m), Lines{"a"});
         const MeshObject& mesh = m.meshes[0];
         EXPECT_EQ(mesh.faceIndices, (std::vector<std::uint16_t>{0, 1, 2, 0, 1, 9}));
         EXPECT_EQ(mesh.faceGroups.at("g"), (std::vector<std::uint16_t>{0, 1, 2}));
         // In model axes the vertices are (0,0,0), (1,0,0) and (0,1,0), so the good face gives
         // each of them the normal (0,0,1); the face with the 9 adds nothing.
         EXPECT_EQ(mesh.normals, (std::vector<float>{0, 0, 1, 0, 0, 1, 0, 0, 1}));
     }},
    {"NestedObjectIsSkippedWhole",
     [] {
         return modelFile(objectWithTail("outer", [](ByteWriter& t) {
             // Placed at x = 100 so that any inner vertex read by mistake would show in maxX as
             // well as in the vertex count.
             writers::objectChunk(t, {"inner", {100, 0, 0, 101, 0, 0, 100, 1, 0}, {0, 1, 2}, {}, {}});
         }));
     },
     [](const Model3DS& m) {
         ASSERT_EQ(meshNames(m), Lines{"outer"});
         EXPECT_EQ(m.meshes[0].vertices.size(), 9u);
         EXPECT_EQ(m.maxX, 1.0f);
     }},
    {"NestedMaterialBlockIsSkippedWhole",
     [] {
         return modelFile([](ByteWriter& w) {
             material(w, "outer", [](ByteWriter& b) {
                 material(b, "inner");
                 // Follows the inner block, so finding it set on "outer" shows that the walk
                 // resumed in the right place and in the right material.
                 chunk(b, ChunkId::TwoSided);
             });
         });
     },
     [](const Model3DS& m) {
         ASSERT_EQ(m.materials.size(), 1u);
         ASSERT_TRUE(m.materials.contains("outer"));
         EXPECT_TRUE(m.materials.at("outer").twoSided);
     }},
    {"DeeplyNestedFaceListsEnd",
     [] {
         return modelFile(objectWithTail("a", [](ByteWriter& t) {
             nested(t, ChunkId::FaceList, 100000, [](ByteWriter& f) { writers::faceRecords(f, {2, 1, 0}); });
         }));
     },
     [](const Model3DS& m) {
         ASSERT_EQ(meshNames(m), Lines{"a"});
         // Each level holds one face of three indices, so adding up all the levels would give at
         // least 300000. Fewer means that the walk stopped going down before the last level.
         EXPECT_LT(m.meshes[0].faceIndices.size(), 3u * 100000);
     }},
    {"DeeplyNestedPropertiesEnd",
     [] {
         return modelFile([](ByteWriter& w) {
             material(w, "m", [](ByteWriter& b) {
                 // The levels are bare headers without a colour, so this row tests depth alone:
                 // the material must survive, whatever its colour.
                 nested(b, ChunkId::DiffuseColour, 100000, [](ByteWriter&) {});
             });
         });
     },
     [](const Model3DS& m) { EXPECT_TRUE(m.materials.contains("m")); }},
    {"SubChunkRunningPastItsObjectLosesNothingAfterIt",
     [] {
         return modelFile([](ByteWriter& w) {
             objectWithTail("a", [](ByteWriter& t) {
                 writers::beginChunk(t, kUnlisted);
                 // Only the 6 header bytes exist, so 58 of the 64 claimed lie beyond "a". The walk
                 // must go on from the object's own end and not from the sub-chunk's.
                 t.end(64);  // reaches into object "b"
             })(w);
             writers::objectChunk(w, triangleObject("b"));
             writers::objectChunk(w, triangleObject("c"));
         });
     },
     [](const Model3DS& m) { EXPECT_EQ(meshNames(m), (Lines{"a", "b", "c"})); }},
};

class MalformedFile : public testing::TestWithParam<MalformedCase> {
protected:
    // A member of the fixture, so it exists before the file is loaded and outlives the model,
    // which is local to the test body.
    HeadlessGL gl;
};

TEST_P(MalformedFile, LoadsToTheEndKeepingWhatWasReadable) {
    const MalformedCase& c = GetParam();
    const LoadResult loaded = loadBytes(c.file());
    // Calling back() on an empty vector is undefined, so the test has to stop here if nothing was
    // printed.
    ASSERT_FALSE(loaded.lines.empty());
    EXPECT_EQ(loaded.lines.back(), "[3DS] Model 'data\\m.3ds' loaded");
    expectDrawable(*loaded.model);
    c.check(*loaded.model);
}

// gtest needs these names to be unique and made of letters, digits and underscores, which the row
// names must therefore keep to.
INSTANTIATE_TEST_SUITE_P(Cases, MalformedFile, testing::ValuesIn(kMalformedCases),
                         [](const testing::TestParamInfo<MalformedCase>& info) { return std::string(info.param.name); });

// A file touching every handler: objects with all lists and groups, and
// materials with every property, colour form and map chunk.
Bytes everyChunkKind() {
    // Both sweeps below load this file once or more for every byte of its length, so each addition
    // costs time roughly with the square of the size.
    return modelFile([](ByteWriter& w) {
        material(w, "skin", [](ByteWriter& b) {
            chunk(b, ChunkId::AmbientColour, [](ByteWriter& c) { writers::colourBytes(c, 1, 2, 3); });
            chunk(b, ChunkId::DiffuseColour, [](ByteWriter& c) { writers::colourFloats(c, 0.1f, 0.2f, 0.3f); });
            chunk(b, ChunkId::SpecularColour, [](ByteWriter& c) { writers::colourBytes(c, 4, 5, 6); });
            chunk(b, ChunkId::Shininess, [](ByteWriter& c) { writers::percentInt(c, 10); });
            chunk(b, ChunkId::ShininessStrength, [](ByteWriter& c) { writers::percentFloat(c, 20); });
            chunk(b, ChunkId::Transparency, [](ByteWriter& c) { writers::percentInt(c, 30); });
            chunk(b, ChunkId::TwoSided);
            chunk(b, ChunkId::Shading, [](ByteWriter& c) { c.u16(1); });
            chunk(b, ChunkId::TextureMap, [](ByteWriter& c) { writers::nameChunk(c, ChunkId::MapFileName, "skin"); });
            // Left empty, without the file name that the texture map above has.
            chunk(b, ChunkId::BumpMap);
        });
        writers::ObjectData body{"body",
                                 {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0},
                                 {0, 1, 2, 1, 3, 2},
                                 {{"skin", {1, 0}}, {"other-material-name", {1}}},
                                 {0, 0, 1, 0, 0, 1, 1, 1}};
        // One mask for each of the two faces, in face order; the sweep expects the same two back
        // from the whole file.
        body.smoothing = {1, 3};
        body.hidden = true;
        writers::objectChunk(w, body);
        writers::objectChunk(w, triangleObject("tail"));
    });
}

// The modern reading's batches index only their own whole vertices.
void expectBatchesSound(const Model3DS& m) {
    for (const MeshObject& mesh : m.meshes) {
        SCOPED_TRACE(mesh.name);
        // A list cut short may hold fewer masks than there are faces, but never more.
        EXPECT_LE(mesh.smoothingGroups.size(), mesh.faceIndices.size() / 3);
        for (const DrawBatch& batch : mesh.batches) {
            const std::size_t count = batch.positions.size() / 3;
            // The count is rounded down, so this fails when a vertex is incomplete: 10 floats give
            // a count of 3, and 9 is not 10.
            EXPECT_EQ(batch.positions.size(), 3 * count);
            EXPECT_EQ(batch.normals.size(), 3 * count);
            EXPECT_EQ(batch.indices.size() % 3, 0u);
            for (const std::uint32_t index : batch.indices) EXPECT_LT(index, count);
            if (batch.indices.empty()) {
                EXPECT_EQ(count % 3, 0u);  // its vertices in order
            }
            // Coordinates are either absent or there for every vertex, two floats each.
            if (!batch.texCoords.empty()) {
                EXPECT_EQ(batch.texCoords.size(), 2 * count);
            }
        }
    }
}

TEST(TruncatedFile, EveryPrefixWalksSafely) {
    HeadlessGL gl;
    const Bytes whole = everyChunkKind();
    // gtest allows one capture of stdout at a time, so nothing called in the sweep may start its
    // own. The body has no early return, which leaves the capture running until the end of the
    // test.
    testing::internal::CaptureStdout();  // map warnings, once per prefix
    struct Reading {
        const char* name;
        bool modern, keep;
    };
    for (const Reading r : {Reading{"classic", false, false}, Reading{"modern, arrays kept", true, true},
                            Reading{"modern", true, false}}) {
        for (std::size_t n = 0; n <= whole.size(); ++n) {
            SCOPED_TRACE(testing::Message() << r.name << " " << n);
            const auto bytes = std::make_unique<unsigned char[]>(n);
            // The empty prefix has nothing to copy; it is still walked, with a stream of length 0.
            if (n > 0) std::memcpy(bytes.get(), whole.data(), n);
            ChunkStream stream(bytes.get(), n);
            Model3DS model;
            // The options must be set before the walk, which reads them as it goes. Calling
            // readChunks directly also walks prefixes under 6 bytes, which a normal load refuses.
            model.options.modernMeshes = r.modern;
            model.options.keepReadArrays = r.keep;
            model.readChunks(stream, 0, static_cast<std::int32_t>(n));
            expectDrawable(model);
            expectBatchesSound(model);
            // Without this check the sweep would also pass if nothing were ever read.
            if (n == whole.size()) {
                EXPECT_EQ(meshNames(model), (Lines{"body", "tail"}));
                const std::vector<std::uint32_t> masks = {1, 3};
                // Skips only the modern reading that lets its arrays go, where expectDrawable has
                // already required the masks to be empty. The classic reading must have none
                // either.
                if (r.keep || !r.modern) {
                    EXPECT_EQ(model.meshes[0].smoothingGroups, r.modern ? masks : std::vector<std::uint32_t>{});
                }
            }
        }
    }
    testing::internal::GetCapturedStdout();
}

TEST(TruncatedFile, EveryPrefixLoadsWithOneOutcomeLine) {
    HeadlessGL gl;
    const Bytes whole = everyChunkKind();
    for (std::size_t n = 1; n <= whole.size(); ++n) {
        SCOPED_TRACE(n);
        const LoadResult loaded = loadBytes(Bytes(whole.begin(), whole.begin() + n));
        ASSERT_FALSE(loaded.lines.empty());
        // Six bytes are one chunk header. A file of 5 is refused, while one of 6, a root header
        // alone, counts as loaded although its claimed length runs far past the end.
        EXPECT_EQ(loaded.lines.back(), n < 6 ? "[3DS] ERROR: Model 'data\\m.3ds' is not a valid 3DS file"
                                             : "[3DS] Model 'data\\m.3ds' loaded");
        // Also done for the refused files, whose model must be just as fit to draw.
        expectDrawable(*loaded.model);
    }
}

}  // namespace
