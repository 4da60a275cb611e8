// The loading driver: the four outcome lines, the path split, the seeded
// box, passes over bytes after the root's declared end.
#include <gtest/gtest.h>

#include <bit>
#include <optional>

#include "tests/model/model_fixture.h"
#include "tests/support/gl_context.h"

namespace {

using Lines = std::vector<std::string>;

// One triangle object under the root and editor chunks, so a successful load gives exactly one
// mesh.
Bytes validFile() {
    return modelFile([](ByteWriter& w) { writers::objectChunk(w, triangleObject("tri")); });
}

// The files to write, the path handed to the loader and what must come back. Each row needs at
// least one line, because the test reads lines[0] to tell success from failure.
struct OutcomeCase {
    const char* name;
    std::vector<std::pair<std::string, Bytes>> files;
    const char* path;
    Lines lines;
    const char* modelName;
    const char* directory;
};

void PrintTo(const OutcomeCase& c, std::ostream* os) { *os << c.name; }

// A missing or empty file keeps the whole path as the model's name and an empty directory.
// NotAMainChunk has a full six-byte header with the wrong id, and by then the path is already
// split after its last separator, be it '/' or '\'.
const OutcomeCase kOutcomeCases[] = {
    {"Missing", {}, "data\\none.3ds", {"[3DS] ERROR: Could not open 'data\\none.3ds'"}, "data\\none.3ds", ""},
    {"Empty", {{"data/e.3ds", {}}}, "data/e.3ds", {"[3DS] ERROR: Model 'data/e.3ds' is empty"}, "data/e.3ds", ""},
    {"ShorterThanAHeader",
     {{"s.3ds", {0x4D, 0x4D, 6, 0, 0}}},
     "s.3ds",
     {"[3DS] ERROR: Model 's.3ds' is not a valid 3DS file"},
     "s.3ds",
     ""},
    {"NotAMainChunk",
     {{"a/b/c.3ds", {0x4D, 0x3D, 6, 0, 0, 0}}},
     "a/b\\c.3ds",
     {"[3DS] ERROR: Model 'a/b\\c.3ds' is not a valid 3DS file"},
     "c.3ds",
     "a/b\\"},
    {"Loaded", {{"data/sam.3ds", validFile()}}, "data\\sam.3ds", {"[3DS] Model 'data\\sam.3ds' loaded"}, "sam.3ds",
     "data\\"},
    {"LoadedWithoutSeparator", {{"sam.3ds", validFile()}}, "sam.3ds", {"[3DS] Model 'sam.3ds' loaded"}, "sam.3ds",
     ""},
};

class LoaderOutcome : public testing::TestWithParam<OutcomeCase> {
protected:
    // Built before the test body and destroyed after it, so it outlives the model the body loads.
    HeadlessGL gl;
};

TEST_P(LoaderOutcome, PrintsOneLineAndSplitsThePath) {
    const OutcomeCase& c = GetParam();
    const LoadResult loaded = loadFiles(c.files, c.path);
    // Comparing the whole list also rules out extra lines before or after the outcome.
    EXPECT_EQ(loaded.lines, c.lines);
    EXPECT_EQ(loaded.model->name, c.modelName);
    EXPECT_EQ(loaded.model->directory, c.directory);
    // A failed load still gives a model object, but one without meshes.
    EXPECT_EQ(loaded.model->meshes.size(), c.lines[0].ends_with("loaded") ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, LoaderOutcome, testing::ValuesIn(kOutcomeCases),
                         [](const testing::TestParamInfo<OutcomeCase>& info) { return std::string(info.param.name); });

TEST(Loader, FileWithoutVerticesKeepsTheSeededBox) {
    HeadlessGL gl;
    const LoadResult loaded = loadBytes(modelFile([](ByteWriter& w) { material(w, "only"); }));
    const Model3DS& m = *loaded.model;
    // Compared as bits, so that a neighbouring float cannot pass for the seed.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(m.minX), 0x7F7FC99Eu);
    EXPECT_EQ((std::array{m.minY, m.minZ}), (std::array{m.minX, m.minX}));
    // The minimum is positive and each maximum is its negation, so the untouched box is inside
    // out.
    EXPECT_EQ((std::array{m.maxX, m.maxY, m.maxZ}), (std::array{-m.minX, -m.minX, -m.minX}));
    EXPECT_EQ(m.centre, (std::array{0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(m.materials.size(), 1u);
}

TEST(Loader, NegativeBoxMaximumStaysNegative) {
    HeadlessGL gl;
    const LoadResult loaded = loadBytes(modelFile([](ByteWriter& w) {
        writers::objectChunk(w, {"o", {-3, 1, 0, -2, 2, 0, -4, 3, 0}, {0, 1, 2}, {}, {}});
    }));
    // A maximum that started from zero would stay at 0 here, as the x values are -3, -2 and -4.
    EXPECT_EQ(loaded.model->maxX, -2.0f);
    EXPECT_EQ(loaded.model->minX, -4.0f);
    // Model z is the file's -y: y values of 1, 2 and 3 become -1, -2 and -3, the largest being -1.
    EXPECT_EQ(loaded.model->maxZ, -1.0f);
}

// The root chunk's declared length against the bytes really there.
struct RootCase {
    const char* name;
    std::optional<std::uint32_t> rootLength;  // none: the true length
    Lines meshes;
};

void PrintTo(const RootCase& c, std::ostream* os) { *os << c.name; }

// In 6 + 74, 6 is the root's header and 74 the whole first object: 8 for its header and name, 6
// for the mesh header, 44 for three vertices and 16 for one face. A length of 8 stops two bytes
// into that object, yet both objects load; zero and the lengths that are negative as signed
// numbers give no meshes.
const RootCase kRootCases[] = {
    {"TrueLength", std::nullopt, {"a", "b"}},
    {"EndsAfterTheFirstObject", 6 + 74, {"a", "b"}},  // further passes read on
    {"Zero", 0, {}},
    {"MinusOne", 0xFFFFFFFFu, {}},
    {"MostNegative", 0x80000000u, {}},
    {"EndsInsideTheFirstObject", 8, {"a", "b"}},
};

class RootLength : public testing::TestWithParam<RootCase> {
protected:
    HeadlessGL gl;
};

TEST_P(RootLength, PassesCoverTheWholeFileAndEnd) {
    const RootCase& c = GetParam();
    ByteWriter w;
    writers::beginChunk(w, ChunkId::Main);
    // The objects sit directly in the root here, without the editor chunk that modelFile adds.
    writers::objectChunk(w, triangleObject("a"));
    writers::objectChunk(w, triangleObject("b"));
    if (c.rootLength) {
        // Only the root's length is forged; both objects keep their true lengths.
        w.end(*c.rootLength);
    } else {
        w.end();
    }
    const LoadResult loaded = loadBytes(w.take());
    // Even a root length that yields no meshes counts as loaded, with no other line printed.
    EXPECT_EQ(loaded.lines, Lines{"[3DS] Model 'data\\m.3ds' loaded"});
    EXPECT_EQ(meshNames(*loaded.model), c.meshes);
}

INSTANTIATE_TEST_SUITE_P(Cases, RootLength, testing::ValuesIn(kRootCases),
                         [](const testing::TestParamInfo<RootCase>& info) { return std::string(info.param.name); });

TEST(Loader, OutcomeLineComesAfterTheMapLines) {
    HeadlessGL gl;
    const LoadResult loaded = loadBytes(modelFile([](ByteWriter& w) {
        material(w, "m", [](ByteWriter& b) {
            // No x.png is written, so the load has to warn about it, naming it below the model's
            // own directory.
            chunk(b, ChunkId::TextureMap, [](ByteWriter& c) { writers::nameChunk(c, ChunkId::MapFileName, "x.png"); });
        });
    }));
    // Guards the indexing below; the middle line is left unchecked.
    ASSERT_EQ(loaded.lines.size(), 3u);
    EXPECT_EQ(loaded.lines[0], "[3DS] WARNING: Could not load map 'data\\x.png'");
    EXPECT_EQ(loaded.lines[2], "[3DS] Model 'data\\m.3ds' loaded");
}

}  // namespace
