// What the BMP and TGA loader tests run the same way: a table of files with
// the lines, fields and texture each must give, and the truncation sweep.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/gl_context.h"
#include "tests/support/temp_dir.h"
#include "tests/texture/texture_probe.h"

namespace texture_test {

// One file and what loading it must give. `Field` is the type of the
// loader's width, height and bitsPerPixel.
template <typename Field>
struct LoaderCase {
    const char* name;
    std::optional<writers::Bytes> file;  // none: no file at all
    std::vector<std::string> lines;
    Upload upload;
    ExpectedImage image;
    std::array<Field, 3> fields;  // width, height, bitsPerPixel
};

// Loads each case's file into a texture of its own and checks the console
// lines, the loader's fields and what GL holds afterwards.
template <typename Loader, typename Field>
void expectEachCase(const std::vector<LoaderCase<Field>>& cases, const std::string& extension) {
    HeadlessGL gl;
    TempDir dir;
    int index = 0;
    for (const LoaderCase<Field>& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string fileName = "case" + std::to_string(index++) + extension;
        const std::string path = c.file ? dir.write(fileName, *c.file) : (dir.path() / fileName).string();
        GLuint name = 0;
        glGenTextures(1, &name);
        prepareState();
        std::array<Field, 3> fields{};
        const auto lines = capturedLines([&] {
            const Loader loader(path.c_str(), name);
            fields = {loader.width, loader.height, loader.bitsPerPixel};
        });
        EXPECT_EQ(lines, linesFor(c.lines, path));
        EXPECT_EQ(fields, c.fields);
        expectUpload(name, c.upload, c.image);
    }
}

// The console lines of the three outcomes of the truncation sweep.
struct SweepLines {
    std::string empty;
    std::string truncated;
    std::string loaded;
};

// Every prefix of `whole`, each in a file of its own: only the whole file
// loads, and nothing shorter reaches GL.
template <typename Loader>
void expectOnlyTheWholeFileLoads(const writers::Bytes& whole, const ExpectedImage& image,
                                 const std::string& extension, const SweepLines& expected) {
    HeadlessGL gl;
    TempDir dir;
    for (std::size_t length = 0; length <= whole.size(); ++length) {
        SCOPED_TRACE(length);
        const std::string path = dir.write("prefix" + std::to_string(length) + extension, prefix(whole, length));
        GLuint name = 0;
        glGenTextures(1, &name);
        prepareState();
        const auto lines = capturedLines([&] { Loader(path.c_str(), name); });
        if (length == 0) {
            EXPECT_EQ(lines, linesFor({expected.empty}, path));
        } else if (length < whole.size()) {
            EXPECT_EQ(lines, linesFor({expected.truncated}, path));
            expectUpload(name, Upload::None, {});
        } else {
            EXPECT_EQ(lines, linesFor({expected.loaded}, path));
            expectUpload(name, Upload::Image, image);
        }
    }
}

}  // namespace texture_test
