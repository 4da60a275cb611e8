// Test helpers for the texture loaders: pictures to write, console capture,
// and what a texture object holds once a loader is done with it.
#pragma once

#include <GL/gl.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/writers/image_writer.h"

namespace texture_test {

using Rgba = std::array<int, 4>;

// The chunk a material's texture map is named in, as Material::loadMap takes it.
inline constexpr int kTextureMap = 0xA200;

// Every pixel different: red follows x, green follows y, alpha takes many
// values, zero among them.
writers::Picture gradient(int width, int height, int bytesPerPixel);
// Each row one colour, rows far apart: a row read with the wrong stride
// mixes colours of two rows and shows up at once.
writers::Picture stripes(int width, int height, int bytesPerPixel);
writers::Picture solid(int width, int height, int bytesPerPixel, Rgba colour);
// The same picture with its rows in the opposite order.
writers::Picture upsideDown(const writers::Picture& picture);
// The colour of a picture's pixel as a texture reads it back (alpha 255 for
// pictures without alpha).
Rgba colourAt(const writers::Picture& picture, int x, int y);

void patch16(writers::Bytes& bytes, std::size_t offset, std::uint16_t value);
void patch32(writers::Bytes& bytes, std::size_t offset, std::uint32_t value);
writers::Bytes prefix(const writers::Bytes& bytes, std::size_t length);

// The lines written to standard output while `action` runs.
std::vector<std::string> capturedLines(const std::function<void()>& action);
// `patterns` with every "{}" replaced by `fileName`.
std::vector<std::string> linesFor(const std::vector<std::string>& patterns, const std::string& fileName);

// Level `level` of a texture object, read back as RGBA bytes. Binds it.
struct TextureLevel {
    GLint width = 0;
    GLint height = 0;
    GLint internalFormat = 0;
    std::vector<std::uint8_t> rgba;
    Rgba texel(int x, int y) const;
};
TextureLevel readLevel(GLuint name, int level);

// What a load is expected to leave behind.
enum class Upload {
    None,     // refused before any GL call: never bound, environment untouched
    NoImage,  // GL calls made but GLU stored nothing
    Image,    // an image with mipmaps, parameters and environment set
};

// The texture expected from `source`: `width` x `height` texels, each the
// source pixel at the matching place. A source scaled by GLU must be constant
// along each scaled direction; its texels may then be off by one.
struct ExpectedImage {
    writers::Picture source;
    int width = 0;
    int height = 0;
    GLint internalFormat = 0;
};

// Puts GL in a known state the loaders must not depend on or disturb:
// nothing bound, texture environment GL_REPLACE, unpack alignment 8 with
// rows of 3 pixels, pack alignment 2.
void prepareState();
// Checks the state a load left in texture `name` against `upload`.
void expectUpload(GLuint name, Upload upload, const ExpectedImage& expected);

}  // namespace texture_test
