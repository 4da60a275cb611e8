// The plan's footprint reader against the viewer's own loader: the same x-z
// box for what the loader reads, and nothing (no outline) for a file cut
// short or one that lies about its lengths.
#include "tools/scene_plan/footprint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "tests/model/model_fixture.h"
#include "tests/support/gl_context.h"

namespace {

using Status = plan::Footprint::Status;

writers::ObjectData object(const std::string& name, std::vector<float> xyz) {
    return {name, std::move(xyz), {0, 1, 2}, {{"paint", {0}}}, {}};
}

// Two objects, in file axes: x from -1 to 5, y from -4 to 2, so the model's
// z (the file's -y) from -2 to 4. A vertex list outside any object is read
// by neither.
Bytes twoObjects() {
    return modelFile([](ByteWriter& w) {
        material(w, "paint");
        writers::objectChunk(w, object("a", {-1, 2, 0, 3, -4, 7, 0, 0, 9}));
        writers::vertexList(w, {100, 100, 100});
        writers::objectChunk(w, object("b", {5, 1, -3, 4, 0, 0, 4.5f, 0.5f, 0}));
    });
}

void expectBox(const plan::Box& box, double minX, double minZ, double maxX, double maxZ) {
    EXPECT_EQ(box.minX, minX);
    EXPECT_EQ(box.minZ, minZ);
    EXPECT_EQ(box.maxX, maxX);
    EXPECT_EQ(box.maxZ, maxZ);
}

TEST(Footprint, IsTheGroundBoxOfWhatTheViewerLoads) {
    const Bytes file = twoObjects();
    const plan::Footprint footprint = plan::readFootprint(file);
    ASSERT_EQ(footprint.status, Status::Read);
    expectBox(footprint.box, -1, -2, 5, 4);

    HeadlessGL gl;
    const LoadResult loaded = loadBytes(file);
    expectBox(footprint.box, loaded.model->minX, loaded.model->minZ, loaded.model->maxX, loaded.model->maxZ);
}

TEST(Footprint, EveryShortenedFileGivesNoOutline) {
    const Bytes file = twoObjects();
    for (std::size_t n = 0; n < file.size(); ++n) {
        const Status expected = n == 0 ? Status::Empty : n < kChunkHeaderSize ? Status::NotValid : Status::Truncated;
        EXPECT_EQ(plan::readFootprint({file.data(), n}).status, expected) << n << " bytes";
    }
}

struct Case {
    const char* what;
    Bytes file;
    Status status;
    plan::Box box{};
    bool asTheLoader = true;  // the loader's box is the same
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

class HostileFile : public testing::TestWithParam<Case> {};

// The status, and for a file read, the loader's own box.
TEST_P(HostileFile, GivesTheLoadersBoxOrNone) {
    const plan::Footprint footprint = plan::readFootprint(GetParam().file);
    ASSERT_EQ(footprint.status, GetParam().status);
    if (footprint.status != Status::Read) return;
    const plan::Box& want = GetParam().box;
    expectBox(footprint.box, want.minX, want.minZ, want.maxX, want.maxZ);
    if (!GetParam().asTheLoader) return;
    HeadlessGL gl;
    const LoadResult loaded = loadBytes(GetParam().file);
    expectBox(footprint.box, loaded.model->minX, loaded.model->minZ, loaded.model->maxX, loaded.model->maxZ);
}

Bytes withRootLength(std::uint32_t length) {
    Bytes file = twoObjects();
    for (int i = 0; i < 4; ++i) file[2 + i] = static_cast<std::uint8_t>(length >> (8 * i));
    return file;
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Footprint, HostileFile,
    testing::Values(
        Case{"not3ds", {'j', 'u', 'n', 'k', 0, 0, 0, 0}, Status::NotValid},
        Case{"rootLengthZero", withRootLength(0), Status::NoVertices},
        Case{"rootLongerThanTheFile", withRootLength(1u << 30), Status::Truncated},
        // A count of 1000 vertices where one follows: the list runs on over
        // the chunks after it to the end of the file.
        Case{"countPastTheEnd", modelFile([](ByteWriter& w) {
                 chunk(w, ChunkId::Object, [](ByteWriter& o) {
                     o.name("a");
                     chunk(o, ChunkId::VertexList, [](ByteWriter& v) {
                         v.u16(1000);
                         v.f32(1), v.f32(2), v.f32(3);
                     });
                 });
             }),
             Status::Truncated},
        // A chunk shorter than its header ends the object's walk before its vertices.
        Case{"shortChunkFirst", modelFile([](ByteWriter& w) {
                 chunk(w, ChunkId::Object, [](ByteWriter& o) {
                     o.name("a");
                     o.begin(0x1234);
                     o.end(3);
                     writers::vertexList(o, {1, 2, 3});
                 });
             }),
             Status::NoVertices},
        // An object inside an object is skipped whole, by the loader too.
        Case{"nestedObject", modelFile([](ByteWriter& w) {
                 chunk(w, ChunkId::Object, [](ByteWriter& o) {
                     o.name("outer");
                     writers::objectChunk(o, object("inner", {50, 50, 0, 60, 60, 0, 70, 70, 0}));
                     writers::vertexList(o, {1, -2, 0, 2, -3, 0});
                 });
             }),
             Status::Read, {1, 2, 2, 3}},
        // Vertices that are not finite numbers have no place on the plan
        // (the loader's box takes an infinite one).
        Case{"notFinite", modelFile([](ByteWriter& w) {
                 writers::objectChunk(w, object("a", {kNaN, 0, 0, 1, kInf, 0, 2, -1, 0, -kInf, 5, 0}));
             }),
             Status::Read, {2, 1, 2, 1}, false},
        Case{"onlyNaN", modelFile([](ByteWriter& w) { writers::objectChunk(w, object("a", {kNaN, kNaN, kNaN})); }),
             Status::NoVertices}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.what); });

TEST(Footprint, CorruptedFilesEndInAStatusOrAFiniteBox) {
    const Bytes file = twoObjects();
    std::mt19937 random(7);
    for (int round = 0; round < 3000; ++round) {
        Bytes bad = file;
        for (int k = 0; k < 1 + round % 4; ++k) {
            bad[random() % bad.size()] = static_cast<std::uint8_t>(random());
        }
        const plan::Footprint footprint = plan::readFootprint(bad);
        if (footprint.status != Status::Read) continue;
        const plan::Box& b = footprint.box;
        EXPECT_TRUE(std::isfinite(b.minX) && std::isfinite(b.minZ) && std::isfinite(b.maxX) && std::isfinite(b.maxZ));
        EXPECT_LE(b.minX, b.maxX);
        EXPECT_LE(b.minZ, b.maxZ);
    }
}

TEST(Footprint, FilesThatCannotBeReadAreSaidSo) {
    TempDir dir;
    EXPECT_EQ(plan::readFootprintFile((dir.path() / "none.3ds").string()).status, Status::CouldNotOpen);
    EXPECT_EQ(plan::readFootprintFile(dir.write("empty.3ds", {})).status, Status::Empty);
    EXPECT_EQ(plan::readFootprintFile(dir.path().string()).status, Status::CouldNotOpen);  // a folder
    EXPECT_EQ(plan::readFootprintFile(dir.write("m.3ds", twoObjects())).status, Status::Read);
}

}  // namespace
