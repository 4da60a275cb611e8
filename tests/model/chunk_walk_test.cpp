// The chunk walk on well-formed files: what each chunk kind builds, which
// value wins, what is skipped; and where the walk goes on when a chunk's
// contents run past its parent's declared end. One row per behaviour, each
// file built with the chunk writers.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "model/chunk_stream.h"
#include "platform/file_window.h"
#include "tests/model/model_fixture.h"
#include "tests/support/gl_context.h"
#include "tools/writers/image_writer.h"

namespace {

using Lines = std::vector<std::string>;

// One row of the table: `body` writes the chunks under test, and `check` gets the loaded model
// with the lines the load printed. The last two members have defaults, so a row that needs neither
// a scale nor extra files stops after `check`. A row with extra files has to spell out the scale
// too, because the members are filled in order.
struct WalkCase {
    const char* name;
    Body body;  // inside the editor chunk
    std::function<void(const Model3DS&, const Lines&)> check;
    float scale = 1.0f;
    std::vector<std::pair<std::string, Bytes>> extraFiles = {};
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in a failure, where
// it would otherwise dump the bytes of the struct.
void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.name; }

// The blue part comes to about 0.502, not 0.5, so this colour cannot be mistaken for the float
// colour (0.5, 0.5, 0.5) that one row writes next to it.
const Colour kByteColour{1.0f, 0.0f, 128.0f * 0.003921569f};  // bytes (255, 0, 128)

// The first 20 characters of the long name, a to t, are exactly `kName20`, so the long name cut to
// 20 bytes and the short one kept whole must come out equal.
const std::string kLongName25 = "abcdefghijklmnopqrstuvwxy";
const std::string kName20 = "abcdefghijklmnopqrst";

// A missing name fails the test without ending it. The static default then stands in, so the
// reference stays valid and the caller's further checks still run. A reference to a found material
// lasts only as long as the model's map entry.
const Material& materialNamed(const Model3DS& model, const std::string& name) {
    static const Material missing;
    const auto found = model.materials.find(name);
    EXPECT_NE(found, model.materials.end()) << "no material '" << name << "'";
    return found == model.materials.end() ? missing : found->second;
}

// The row checks compare the whole result, so both the number and the order of failed map loads
// count, not just their presence.
Lines mapWarnings(const Lines& lines) { return linesStartingWith(lines, "[3DS] WARNING: Could not load map"); }

// Each name becomes part of a test's name, so it must be unique in the table and made of letters,
// digits or underscores. A failed ASSERT inside a check leaves that lambda only.
const WalkCase kWalkCases[] = {
    {"VertexAxesAndScale",
     [](ByteWriter& w) { writers::objectChunk(w, {"o", {1, 2, 3, 0, 0, 0, 1, 0, 0}, {0, 1, 2}, {}, {}}); },
     [](const Model3DS& m, const Lines&) {
         ASSERT_EQ(m.meshes.size(), 1u);
         // The file's (x, y, z) becomes (x, z, -y) times the scale: (1, 2, 3) at scale 2 gives (2,
         // 6, -4). A zero that turns into -0 by the change of sign still compares equal to 0.
         EXPECT_EQ(m.meshes[0].vertices, (std::vector<float>{2, 6, -4, 0, 0, 0, 2, 0, 0}));
         EXPECT_EQ((std::array{m.minX, m.maxX, m.minY, m.maxY, m.minZ, m.maxZ}),
                   (std::array{0.0f, 2.0f, 0.0f, 6.0f, -4.0f, 0.0f}));
         // The centre is the middle of the box, not the mean of the vertices: y runs from 0 to 6,
         // giving 3, though two of the three vertices lie at 0.
         EXPECT_EQ(m.centre, (std::array{1.0f, 3.0f, -2.0f}));
     },
     2.0f},
    {"ObjectWithoutFacesIsDroppedButWidensTheBox",
     [](ByteWriter& w) {
         // No faces follow these two vertices. With the axes turned they are (-5, 2, -1) and (4,
         // 7, 3).
         writers::objectChunk(w, {"lonely", {-5, 1, 2, 4, -3, 7}, {}, {}, {}});
         writers::objectChunk(w, triangleObject("tri"));
     },
     [](const Model3DS& m, const Lines&) {
         EXPECT_EQ(meshNames(m), Lines{"tri"});
         // The limits -5, 4, 7, -1 and 3 come from the dropped object. Its own lowest y is 2, so
         // the 0 does not come from it.
         EXPECT_EQ((std::array{m.minX, m.maxX, m.minY, m.maxY, m.minZ, m.maxZ}),
                   (std::array{-5.0f, 4.0f, 0.0f, 7.0f, -1.0f, 3.0f}));
     }},
    {"MeshesKeepFileOrderAndTheirLists",
     [](ByteWriter& w) {
         writers::objectChunk(w, {"first", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}, {}, {0.5f, 1, 0, 0.25f, 1, 1}});
         writers::objectChunk(w, {"second", {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}, {0, 1, 2, 1, 3, 2}, {}, {}});
     },
     [](const Model3DS& m, const Lines&) {
         EXPECT_EQ(meshNames(m), (Lines{"first", "second"}));
         ASSERT_EQ(m.meshes.size(), 2u);
         EXPECT_EQ(m.meshes[0].texCoords, (std::vector<float>{0.5f, 1, 0, 0.25f, 1, 1}));
         EXPECT_EQ(m.meshes[1].faceIndices, (std::vector<std::uint16_t>{0, 1, 2, 1, 3, 2}));
         for (const MeshObject& mesh : m.meshes) {
             // The pointer must name the very model the test holds; a model copied or moved after
             // its meshes were built would leave it pointing elsewhere.
             EXPECT_EQ(mesh.owner, &m);
             // Normals are stored as three floats per vertex, in step with the vertex array, for
             // both objects.
             EXPECT_EQ(mesh.normals.size(), mesh.vertices.size());
         }
     }},
    {"FaceGroupsExpandedSkippingEmptyAndAppendingRepeats",
     [](ByteWriter& w) {
         // Groups list face numbers: face 0 has the corners (0, 1, 2) and face 1 has (1, 3, 2).
         // "ghost" appears twice, around a group with no faces.
         writers::objectChunk(w, {"o",
                                  {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0},
                                  {0, 1, 2, 1, 3, 2},
                                  {{"ghost", {1}}, {"empty", {}}, {"ghost", {0}}},
                                  {}});
     },
     [](const Model3DS& m, const Lines&) {
         ASSERT_EQ(m.meshes.size(), 1u);
         const auto& groups = m.meshes[0].faceGroups;
         EXPECT_EQ(groups.size(), 1u);
         ASSERT_TRUE(groups.contains("ghost"));
         // Face numbers are replaced by corner indices in the order the groups stand in the file:
         // face 1 from the first "ghost", then face 0 from the second. Sorting by face number
         // would give 0, 1, 2 first.
         EXPECT_EQ(groups.at("ghost"), (std::vector<std::uint16_t>{1, 3, 2, 0, 1, 2}));
         // A group may name a material the file never defines; the group is kept and no material
         // is made for it.
         EXPECT_TRUE(m.materials.empty());
     }},
    {"ColourFormsAndTheLaterSubChunkWins",
     [](ByteWriter& w) {
         material(w, "m", [](ByteWriter& b) {
             chunk(b, ChunkId::AmbientColour, [](ByteWriter& c) { writers::colourFloats(c, 0.1f, 0.2f, 0.3f); });
             chunk(b, ChunkId::DiffuseColour, [](ByteWriter& c) { writers::colourBytes(c, 255, 0, 128); });
             // Bytes come first and floats second here, while material "n" has them the other way
             // round. Together they show that position decides, not the kind of colour chunk.
             chunk(b, ChunkId::SpecularColour, [](ByteWriter& c) {
                 chunk(c, ChunkId::ColourBytesAlt, [](ByteWriter& d) { d.u8(0), d.u8(255), d.u8(0); });
                 chunk(c, ChunkId::ColourFloatAlt, [](ByteWriter& d) { d.f32(0.5f), d.f32(0.25f), d.f32(0.125f); });
             });
         });
         material(w, "n", [](ByteWriter& b) {
             chunk(b, ChunkId::DiffuseColour, [](ByteWriter& c) {
                 writers::colourFloats(c, 0.5f, 0.5f, 0.5f);
                 chunk(c, ChunkId::ColourBytesAlt, [](ByteWriter& d) { d.u8(255), d.u8(0), d.u8(128); });
             });
         });
     },
     [](const Model3DS& m, const Lines&) {
         const Material& first = materialNamed(m, "m");
         EXPECT_EQ(first.ambient, (Colour{0.1f, 0.2f, 0.3f}));
         EXPECT_EQ(first.diffuse, kByteColour);
         EXPECT_EQ(first.specular, (Colour{0.5f, 0.25f, 0.125f}));
         EXPECT_EQ(materialNamed(m, "n").diffuse, kByteColour);
     }},
    {"PercentagesAndTransparencyFeedLastPercent",
     [](ByteWriter& w) {
         material(w, "m", [](ByteWriter& b) {
             chunk(b, ChunkId::Shininess, [](ByteWriter& c) { writers::percentInt(c, 50); });
             chunk(b, ChunkId::ShininessStrength, [](ByteWriter& c) { writers::percentFloat(c, 25.0f); });
         });
         // The shininess chunk is empty, so it can take its value only from the transparency chunk
         // before it. The large number also shows that the 16-bit value is read as unsigned and
         // not held to 100: it comes out as about 655.35.
         material(w, "t", [](ByteWriter& b) {
             chunk(b, ChunkId::Transparency, [](ByteWriter& c) { writers::percentInt(c, 65535); });
             chunk(b, ChunkId::Shininess);
         });
     },
     [](const Model3DS& m, const Lines&) {
         EXPECT_EQ(materialNamed(m, "m").shininess, 50.0f * 0.01f);
         EXPECT_EQ(materialNamed(m, "m").shininessStrength, 25.0f * 0.01f);
         EXPECT_EQ(materialNamed(m, "t").shininess, 65535.0f * 0.01f);
         // No strength chunk stands in "t", so the field keeps its default, although a percentage
         // was read in that block.
         EXPECT_EQ(materialNamed(m, "t").shininessStrength, 0.0f);
     }},
    {"PropertyWithoutValueTakesTheValueReadLast",
     [](ByteWriter& w) {
         // The value read last outlives the block it was read in: the white read in "a" is what
         // the empty ambient chunk of "b" receives.
         material(w, "a", [](ByteWriter& b) {
             chunk(b, ChunkId::DiffuseColour, [](ByteWriter& c) { writers::colourBytes(c, 255, 255, 255); });
         });
         material(w, "b", [](ByteWriter& b) { chunk(b, ChunkId::AmbientColour); });
         // A colour chunk is read wherever it stands; a property chunk
         // outside a material block is skipped with its contents.
         chunk(w, ChunkId::ColourBytesAlt, [](ByteWriter& c) { c.u8(0), c.u8(255), c.u8(0); });
         // Red is written so that reading it by mistake would show: "c" would then come out red
         // instead of the green of the bare colour chunk before it.
         chunk(w, ChunkId::DiffuseColour, [](ByteWriter& c) { writers::colourBytes(c, 255, 0, 0); });
         material(w, "c", [](ByteWriter& b) { chunk(b, ChunkId::SpecularColour); });
     },
     [](const Model3DS& m, const Lines&) {
         EXPECT_EQ(materialNamed(m, "b").ambient, (Colour{1, 1, 1}));
         EXPECT_EQ(materialNamed(m, "c").specular, (Colour{0, 1, 0}));
     }},
    {"TwoSidedAndUntouchedDefaults",
     [](ByteWriter& w) {
         material(w, "plain");
         // The chunk carries no data; its presence alone sets the flag.
         material(w, "both", [](ByteWriter& b) { chunk(b, ChunkId::TwoSided); });
     },
     [](const Model3DS& m, const Lines&) {
         const Material& plain = materialNamed(m, "plain");
         EXPECT_FALSE(plain.twoSided);
         EXPECT_FALSE(plain.textured);
         EXPECT_FALSE(plain.bumpTextured);
         EXPECT_TRUE(materialNamed(m, "both").twoSided);
     }},
    {"UnnamedAndDuplicateMaterialsOneListPerBlock",
     [](ByteWriter& w) {
         // A block with no name chunk is still stored, under the empty string.
         chunk(w, ChunkId::MaterialBlock, [](ByteWriter& b) {
             chunk(b, ChunkId::DiffuseColour, [](ByteWriter& c) { writers::colourFloats(c, 0.3f, 0.3f, 0.3f); });
         });
         material(w, "dup", [](ByteWriter& b) {
             chunk(b, ChunkId::DiffuseColour, [](ByteWriter& c) { writers::colourFloats(c, 1, 0, 0); });
             chunk(b, ChunkId::TwoSided);
         });
         material(w, "dup", [](ByteWriter& b) {
             chunk(b, ChunkId::DiffuseColour, [](ByteWriter& c) { writers::colourFloats(c, 0, 0, 1); });
         });
     },
     [](const Model3DS& m, const Lines&) {
         // Three blocks give two entries, since the second "dup" takes the place of the first.
         ASSERT_EQ(m.materials.size(), 2u);
         const Material& unnamed = materialNamed(m, "");
         const Material& dup = materialNamed(m, "dup");
         EXPECT_EQ(unnamed.diffuse, (Colour{0.3f, 0.3f, 0.3f}));
         EXPECT_EQ(dup.diffuse, (Colour{0, 0, 1}));
         EXPECT_FALSE(dup.twoSided);  // every field of the first block replaced
         EXPECT_NE(unnamed.displayList, 0u);
         // Lists are numbered by block, not by entry in the map: the unnamed block has the base,
         // the first "dup" base + 1 and the second base + 2.
         EXPECT_EQ(dup.displayList, unnamed.displayList + 2);  // third of three reserved lists
         EXPECT_EQ(glIsList(dup.displayList), GL_TRUE);
     }},
    {"LongNamesKeepTwentyBytesAndTheDataAfterThem",
     [](ByteWriter& w) {
         // The five bytes beyond the twentieth must still be consumed with the name, or the colour
         // chunk after it would be read from the wrong place.
         material(w, kLongName25, [](ByteWriter& b) {
             chunk(b, ChunkId::DiffuseColour, [](ByteWriter& c) { writers::colourFloats(c, 0, 1, 0); });
         });
         // Here the long name stands inside a face group, where the count and face numbers follow
         // it directly. Corners 0, 1, 2 come out only if reading resumes after the whole name.
         writers::objectChunk(w, {kName20, {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}, {{kLongName25, {0}}}, {}});
         writers::objectChunk(w, triangleObject(kLongName25));
     },
     [](const Model3DS& m, const Lines&) {
         const std::string cut = kLongName25.substr(0, 20);
         // Both names are the same string, so mesh names need not be unique: two objects remain
         // two meshes.
         EXPECT_EQ(meshNames(m), (Lines{kName20, cut}));
         EXPECT_EQ(materialNamed(m, cut).diffuse, (Colour{0, 1, 0}));
         ASSERT_FALSE(m.meshes.empty());
         ASSERT_TRUE(m.meshes[0].faceGroups.contains(cut));
         EXPECT_EQ(m.meshes[0].faceGroups.at(cut), (std::vector<std::uint16_t>{0, 1, 2}));
     }},
    {"MapsTakeTheNameReadLast",
     [](ByteWriter& w) {
         // No map name has been read yet, so the warning for this block shows the folder alone.
         material(w, "m1", [](ByteWriter& b) { chunk(b, ChunkId::TextureMap); });
         material(w, "m2", [](ByteWriter& b) {
             chunk(b, ChunkId::TextureMap, [](ByteWriter& c) { writers::nameChunk(c, ChunkId::MapFileName, "wood"); });
         });
         // An empty bump map chunk shares the remembered name with texture maps, which is why
         // 'wood' is reported twice.
         material(w, "m3", [](ByteWriter& b) { chunk(b, ChunkId::BumpMap); });
         material(w, "m4", [](ByteWriter& b) {
             chunk(b, ChunkId::TextureMap, [](ByteWriter& c) {
                 writers::nameChunk(c, ChunkId::MapFileName, "abcdefghijklmnopqr.tga");
             });
         });
         writers::nameChunk(w, ChunkId::MapFileName, "late");  // read outside any map chunk too
         material(w, "m5", [](ByteWriter& b) { chunk(b, ChunkId::TextureMap); });
     },
     [](const Model3DS& m, const Lines& lines) {
         // One warning per block, in file order. The name in "m4" has 22 characters and is cut to
         // 20, which leaves only the "t" of its extension.
         EXPECT_EQ(mapWarnings(lines), (Lines{"[3DS] WARNING: Could not load map 'data\\'",
                                              "[3DS] WARNING: Could not load map 'data\\wood'",
                                              "[3DS] WARNING: Could not load map 'data\\wood'",
                                              "[3DS] WARNING: Could not load map 'data\\abcdefghijklmnopqr.t'",
                                              "[3DS] WARNING: Could not load map 'data\\late'"}));
         EXPECT_EQ(m.materials.size(), 5u);
     }},
    {"MapFileIsLoadedIntoTheMaterial",
     [](ByteWriter& w) {
         material(w, "wood", [](ByteWriter& b) {
             // The case differs from that of the file on disk, data/wood.tga, so this loads on a
             // case-sensitive file system only if the loader allows for that.
             chunk(b, ChunkId::TextureMap, [](ByteWriter& c) { writers::nameChunk(c, ChunkId::MapFileName, "Wood.TGA"); });
         });
     },
     [](const Model3DS& m, const Lines& lines) {
         EXPECT_TRUE(mapWarnings(lines).empty());
         const Material& wood = materialNamed(m, "wood");
         EXPECT_TRUE(wood.textured);
         EXPECT_FALSE(wood.bumpTextured);
         // GL reports a texture name as a texture only once it has been bound, so a merely
         // reserved name would not pass.
         EXPECT_EQ(glIsTexture(wood.texture), GL_TRUE);
     },
     1.0f,
     {{"data/wood.tga", writers::tgaFile(writers::Picture(2, 2, 3))}}},
    {"UnlistedChunksAndOutOfPlaceDataSkippedWithTheirContents",
     [](ByteWriter& w) {
         chunk(w, static_cast<ChunkId>(0x1234), [](ByteWriter& c) { writers::objectChunk(c, triangleObject("hidden")); });
         // This vertex list stands outside any object. Had it been read, the box would reach 100
         // instead of the 1 checked below.
         writers::vertexList(w, {100, 100, 100});
         chunk(w, ChunkId::MaterialName, [](ByteWriter& c) { c.name("stray"); });
         writers::objectChunk(w, triangleObject("tri"));
     },
     [](const Model3DS& m, const Lines&) {
         EXPECT_EQ(meshNames(m), Lines{"tri"});
         EXPECT_TRUE(m.materials.empty());
         EXPECT_EQ(m.maxX, 1.0f);
     }},
    // A sub-chunk whose declared end lies past its parent's is skipped by a
    // seek, which reads nothing: the walk goes on at the parent's end.
    {"ChildOverrunningItsParentByOneByteLosesNothingAfterTheParent",
     [](ByteWriter& w) {
         // The colour chunk really takes 9 bytes, 6 of header and 3 of data, but declares 10.
         // Going on at its declared end would start one byte inside the two-sided chunk's header,
         // and everything after would be misread.
         material(w, "first", [](ByteWriter& b) {
             chunk(b, ChunkId::SpecularColour, [](ByteWriter& c) {  // 15 bytes long
                 writers::beginChunk(c, ChunkId::ColourBytes);
                 c.u8(255), c.u8(0), c.u8(128);
                 c.end(10);  // 9 bytes are left in the specular chunk
             });
             chunk(b, ChunkId::TwoSided);
         });
         material(w, "second", [](ByteWriter& b) {
             chunk(b, ChunkId::TextureMap, [](ByteWriter& c) { writers::nameChunk(c, ChunkId::MapFileName, "wood"); });
         });
         writers::objectChunk(w, triangleObject("after"));
     },
     [](const Model3DS& m, const Lines& lines) {
         EXPECT_EQ(materialNamed(m, "first").specular, kByteColour);
         EXPECT_TRUE(materialNamed(m, "first").twoSided);
         EXPECT_EQ(mapWarnings(lines), Lines{"[3DS] WARNING: Could not load map 'data\\wood'"});
         ASSERT_EQ(meshNames(m), Lines{"after"});
         EXPECT_EQ(m.meshes[0].faceIndices, (std::vector<std::uint16_t>{0, 1, 2}));
     }},
    {"ChildRunningToTheEndOfTheFileInsideAMaterial",
     [](ByteWriter& w) {
         // The tail is built first because its size goes into the false length written below,
         // which must reach exactly to the end of the file.
         ByteWriter tail;
         material(tail, "second", [](ByteWriter& b) {
             chunk(b, ChunkId::TextureMap, [](ByteWriter& c) { writers::nameChunk(c, ChunkId::MapFileName, "wood"); });
         });
         writers::objectChunk(tail, triangleObject("after"));
         const Bytes rest = tail.take();
         material(w, "first", [&](ByteWriter& b) {
             chunk(b, ChunkId::DiffuseColour, [&](ByteWriter& c) {
                 writers::beginChunk(c, ChunkId::ColourBytes);
                 c.u8(255), c.u8(0), c.u8(128);
                 // This end lies beyond the colour's parent and beyond the material as well, so
                 // the walk has to fall back to the parent's end to meet the tail at all.
                 c.end(static_cast<std::uint32_t>(9 + rest.size()));  // the file ends with `rest`
             });
         });
         w.raw(rest);
     },
     [](const Model3DS& m, const Lines& lines) {
         EXPECT_EQ(materialNamed(m, "first").diffuse, kByteColour);
         // Read once, as a block of its own: one map load, the next display list.
         EXPECT_EQ(mapWarnings(lines), Lines{"[3DS] WARNING: Could not load map 'data\\wood'"});
         EXPECT_EQ(materialNamed(m, "second").displayList, materialNamed(m, "first").displayList + 1);
         EXPECT_EQ(meshNames(m), Lines{"after"});
     }},
    // A list is read, not skipped: the walk goes on after the records it
    // read, and the bytes they came from are never read again as chunks.
    {"ListRunningPastItsObjectIsFollowedFromWhereItStopped",
     [](ByteWriter& w) {
         // The object is written chunk by chunk so that its texture coordinate count can disagree
         // with the data that follows.
         writers::beginChunk(w, ChunkId::Object);
         w.name("a");
         writers::beginChunk(w, ChunkId::TriangleMesh);
         writers::vertexList(w, {0, 0, 0, 1, 0, 0, 0, 1, 0});
         writers::beginChunk(w, ChunkId::FaceList);
         writers::faceRecords(w, {0, 1, 2});
         w.end();
         writers::beginChunk(w, ChunkId::TexCoords);
         // A pair is two floats, 8 bytes, so ten extra pairs take 80 bytes and the list stops
         // exactly where the object "c" begins.
         w.u16(3 + 10);  // three pairs here and ten more: the 80 bytes of "overrun"
         for (float f : {0.5f, 0.5f, 1.0f, 0.0f, 0.0f, 1.0f}) w.f32(f);
         // These three calls close the texture coordinates, the mesh and the object in turn. Their
         // lengths match what was written; only the count is false.
         w.end();
         w.end();
         w.end();
         writers::objectChunk(w, triangleObject("overrun"));
         writers::objectChunk(w, triangleObject("c"));
     },
     [](const Model3DS& m, const Lines&) {
         EXPECT_EQ(meshNames(m), (Lines{"a", "c"}));
         ASSERT_FALSE(m.meshes.empty());
         // All 13 pairs are kept: three real ones and ten made from the bytes of "overrun", which
         // is therefore missing from the meshes.
         EXPECT_EQ(m.meshes[0].texCoords.size(), 2u * 13);
     }},
};

class ChunkWalk : public testing::TestWithParam<WalkCase> {
protected:
    // Loading makes display lists and textures, which need a current context. GoogleTest builds a
    // new fixture for each row, and this member outlives the model, a local of the test body.
    HeadlessGL gl;
};

TEST_P(ChunkWalk, BuildsTheModel) {
    const WalkCase& c = GetParam();
    const LoadResult loaded = loadBytes(modelFile(c.body), c.scale, c.extraFiles);
    // Calling `back()` on an empty vector is undefined, so this has to end the test first.
    ASSERT_FALSE(loaded.lines.empty());
    // The closing line is required of every row, including those with map warnings or overrunning
    // chunks: none of these makes the load fail.
    EXPECT_EQ(loaded.lines.back(), "[3DS] Model 'data\\m.3ds' loaded");
    c.check(*loaded.model, loaded.lines);
}

// The row's name replaces the default number in the test's name, so a single row can be picked
// with a filter.
INSTANTIATE_TEST_SUITE_P(Cases, ChunkWalk, testing::ValuesIn(kWalkCases),
                         [](const testing::TestParamInfo<WalkCase>& info) { return std::string(info.param.name); });

// The lists of a large generated file come out whole: counts at the 16-bit
// limit, every triangle in exactly one group.
TEST(ChunkWalkLists, GeneratedGridModelRoundTrips) {
    // Declared before the load result so that it is destroyed after it, while the model goes.
    HeadlessGL gl;
    const LoadResult loaded = loadBytes(writers::gridModel({2, 65535, 65535}));
    const Model3DS& m = *loaded.model;
    ASSERT_EQ(meshNames(m), (Lines{"grid0", "grid1"}));
    EXPECT_EQ(m.materials.size(), 3u);
    for (const MeshObject& mesh : m.meshes) {
        // 65535 is the largest count a 16-bit field holds. Three floats each make 196605, so a
        // total kept in 16 bits would wrap.
        EXPECT_EQ(mesh.vertices.size(), 3u * 65535);
        EXPECT_EQ(mesh.texCoords.size(), 2u * 65535);
        EXPECT_EQ(mesh.faceIndices.size(), 3u * 65535);
        // One list chunk each: every array sized once, to the element.
        EXPECT_EQ(mesh.vertices.capacity(), mesh.vertices.size());
        EXPECT_EQ(mesh.normals.capacity(), mesh.normals.size());
        EXPECT_EQ(mesh.texCoords.capacity(), mesh.texCoords.size());
        EXPECT_EQ(mesh.faceIndices.capacity(), mesh.faceIndices.size());
        // Counts corners, not triangles, over all groups, so that the sum can be compared with the
        // index list directly.
        std::size_t grouped = 0;
        for (const auto& [name, corners] : mesh.faceGroups) {
            EXPECT_EQ(corners.capacity(), corners.size()) << name;
            grouped += corners.size();
        }
        EXPECT_EQ(grouped, mesh.faceIndices.size());
        ASSERT_TRUE(mesh.faceGroups.contains("rock"));
        // Triangle 21845 starts at index 3 * 21845 = 65535 of the corner list, so its offset is
        // tested at the 16-bit limit too.
        const auto& rock = mesh.faceGroups.at("rock");
        // The first "rock" triangle is number 65535 / 3 = 21845.
        EXPECT_TRUE(std::equal(rock.begin(), rock.begin() + 3, mesh.faceIndices.begin() + 3 * 21845));
    }
    // The two grids lie 300 apart in x, which tells the second mesh's vertices from a repeat of
    // the first's.
    EXPECT_EQ(m.meshes[1].vertices[0] - m.meshes[0].vertices[0], 300.0f);
}

}  // namespace

// Over a file read a window at a time: lists come out whole across the
// windows' edges, and a file cut after it was opened ends where it now ends,
// lists giving the whole records left there, as if it had been that short.
TEST(ChunkStreamOverAFile, ReadsAcrossWindowsAndEndsWhereACutFileEnds) {
    constexpr std::size_t kWindow = platform::FileWindow::kWindowBytes;
    Bytes bytes(3 * kWindow);
    // The pattern repeats after 251 bytes, so a read that starts off by any smaller distance gives
    // different bytes.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i % 251);
    TempDir dir;
    const std::string path = dir.write("large.3ds", bytes);
    platform::FileWindow file(path);
    ASSERT_EQ(file.status(), platform::FileWindow::Status::Read);
    // The cut leaves two whole windows and 10 bytes of the third. It must come after the file is
    // opened, so that the size already taken is out of date.
    std::filesystem::resize_file(path, 2 * kWindow + 10);  // cut after opening
    ChunkStream stream(file);
    // Nothing has been read past the cut yet, so the stream still reports the size from opening.
    EXPECT_EQ(stream.size(), 3 * kWindow);
    stream.seek(static_cast<std::int64_t>(kWindow - 5));
    // Four records of 3 bytes make 12: five from the first window and seven from the second.
    const auto across = stream.records(4, 3);  // over the first window's edge
    ASSERT_EQ(across.size(), 12u);
    EXPECT_TRUE(std::equal(across.begin(), across.end(), bytes.begin() + static_cast<std::ptrdiff_t>(kWindow - 5)));
    stream.seek(static_cast<std::int64_t>(2 * kWindow - 4));
    // The seek left 4 bytes before the window's edge and 10 after it. Of the 400 bytes asked for,
    // 14 / 4 gives three records, and the last 2 bytes are not returned.
    const auto cut = stream.records(100, 4);  // 14 bytes left: three whole records
    ASSERT_EQ(cut.size(), 12u);
    EXPECT_TRUE(std::equal(cut.begin(), cut.end(), bytes.begin() + static_cast<std::ptrdiff_t>(2 * kWindow - 4)));
    // Getting some whole records does not hide the shortage: the stream is marked as failed
    // because fewer came than were asked for.
    EXPECT_TRUE(stream.failed());
    // Meeting the real end also corrects the size, which was three windows before this read.
    EXPECT_EQ(stream.size(), 2 * kWindow + 10);
}
