// A model or a map cut by another program after the reader has taken its
// size and before it has its bytes, as an exporter saving in place does: the
// load ends with the line a file that short from the start gets, and the
// process lives on.
//
// The cut is made at a fixed point, not raced: every read of a file first
// asks fstat for its size, and this program's own fstat (found before the C
// library's by the linker) asks the system's, then cuts the file it was armed
// for. POSIX only.
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "model/model_types.h"
#include "tests/support/gl_context.h"
#include "tests/support/temp_dir.h"
#include "tests/texture/map_files.h"
#include "tests/texture/texture_probe.h"
#include "texture/modern_map.h"
#include "tools/writers/image_writer.h"
#include "tools/writers/model_writer.h"

namespace {

struct PendingCut {
    bool armed = false;
    bool made = false;
    dev_t device = 0;
    ino_t inode = 0;
    std::string path;
    off_t length = 0;
};
PendingCut pendingCut;

// The next fstat of `path` cuts it to `length` bytes once the size is taken.
void cutOnNextLook(const std::string& path, off_t length) {
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0) << path;
    pendingCut = {true, false, info.st_dev, info.st_ino, path, length};
}

}  // namespace

extern "C" int fstat(int fd, struct stat* info) noexcept {
    using Fstat = int (*)(int, struct stat*);
    static const auto system = reinterpret_cast<Fstat>(dlsym(RTLD_NEXT, "fstat"));
    const int result = system(fd, info);
    if (result == 0 && pendingCut.armed && info->st_dev == pendingCut.device && info->st_ino == pendingCut.inode) {
        pendingCut.armed = false;
        pendingCut.made = truncate(pendingCut.path.c_str(), pendingCut.length) == 0;
    }
    return result;
}

namespace {

using texture_test::capturedLines;
using texture_test::linesFor;
using texture_test::prefix;
using writers::Bytes;
using Lines = std::vector<std::string>;

// Large enough that the bytes cut away span many pages.
Bytes largeModel() { return writers::gridModel({8, 4000, 4000}); }

struct ModelCut {
    const char* name;
    std::size_t keep;
};

TEST(CutWhileRead, AModelCutAfterItsSizeIsTakenLoadsAsTheBytesLeft) {
    HeadlessGL gl;
    TempDir dir;
    const Bytes whole = largeModel();
    ASSERT_GT(whole.size(), 500000u);
    const ModelCut cuts[] = {{"to nothing", 0}, {"inside its first object", 5000}, {"to half", whole.size() / 2}};
    for (const ModelCut& c : cuts) {
        SCOPED_TRACE(c.name);
        // What the same bytes give when the file holds them from the start.
        const std::string shortPath = dir.write("short.3ds", prefix(whole, c.keep));
        std::unique_ptr<Model3DS> expected;
        const Lines expectedLines = capturedLines([&] { expected = std::make_unique<Model3DS>(shortPath.c_str(), 1.0f); });

        const std::string path = dir.write("model.3ds", whole);
        cutOnNextLook(path, static_cast<off_t>(c.keep));
        std::unique_ptr<Model3DS> model;
        const Lines lines = capturedLines([&] { model = std::make_unique<Model3DS>(path.c_str(), 1.0f); });
        ASSERT_TRUE(pendingCut.made) << "the file was not cut during the load";
        EXPECT_EQ(std::filesystem::file_size(path), c.keep);

        ASSERT_EQ(expectedLines.size(), 1u);
        std::string expectedLine = expectedLines[0];
        expectedLine.replace(expectedLine.find(shortPath), shortPath.size(), path);
        EXPECT_EQ(lines, Lines{expectedLine});
        EXPECT_EQ(model->loaded, expected->loaded);
        EXPECT_EQ(model->meshes.size(), expected->meshes.size());
    }
}

struct MapCut {
    const char* name;
    const char* fileName;
    Bytes file;
    std::size_t keep;
    Lines lines;  // "{}" stands for the path
};

TEST(CutWhileRead, AMapCutAfterItsSizeIsTakenIsRefusedWithItsLine) {
    HeadlessGL gl;
    TempDir dir;
    const writers::Picture picture = texture_test::gradient(512, 512, 4);
    const Bytes png = map_files::pngFile(picture, map_files::PngKind::Rgba8);
    const Bytes tga = writers::tgaFile(picture);  // the classic loader's kind
    const MapCut cuts[] = {
        {"PNG to nothing", "a.png", png, 0, {"[PNG] ERROR: Texture '{}' is empty"}},
        {"PNG in its pixels", "b.png", png, png.size() / 2, {"[PNG] ERROR: Texture '{}' is truncated"}},
        {"TGA to nothing", "c.tga", tga, 0, {"[TGA] ERROR: Texture '{}' is empty"}},
        {"TGA in its pixels", "d.tga", tga, tga.size() / 2, {"[TGA] ERROR: Texture '{}' is truncated"}},
    };
    for (const MapCut& c : cuts) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.write(c.fileName, c.file);
        cutOnNextLook(path, static_cast<off_t>(c.keep));
        const Lines lines = capturedLines([&] { texture::loadModernMap(path); });
        ASSERT_TRUE(pendingCut.made) << "the file was not cut during the load";
        EXPECT_EQ(lines, linesFor(c.lines, path));
    }
    // Loaded whole, each is taken: the lines above come from the cut.
    for (const MapCut& c : cuts) {
        const std::string path = dir.write(std::string("whole_") + c.fileName, c.file);
        const Lines lines = capturedLines([&] { texture::loadModernMap(path); });
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_TRUE(lines[0].ends_with("' loaded")) << lines[0];
    }
}

}  // namespace
