/*
 * Makes pictures with predictable pixels, edits the bytes of files made from them, captures
 * printed lines, and compares a texture read back from GL with the picture it came from.
 * prepareState runs before a load and expectUpload after it: the second expects the very values
 * the first has set, so the two must change together. Reading a texture back binds it and changes
 * the pack alignment, so expectUpload looks at the pixel-store state first. The GL functions need
 * a current context.
 */
#include "tests/texture/texture_probe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace texture_test {

// Red and green are scaled to span 0 to 255: a width of 4 gives reds 0, 85, 170 and 255. The
// divisor is held at 1 or more, so a picture one pixel wide or high does not divide by zero.
writers::Picture gradient(int width, int height, int bytesPerPixel) {
    writers::Picture picture(width, height, bytesPerPixel);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            picture.set(x, y, static_cast<std::uint8_t>(x * 255 / std::max(1, width - 1)),
                        static_cast<std::uint8_t>(y * 255 / std::max(1, height - 1)),
                        static_cast<std::uint8_t>((x * 7 + y * 13) & 0xFF),
                        static_cast<std::uint8_t>((x * 37 + y * 11) & 0xFF));
        }
    }
    return picture;
}

// The colours repeat every four rows, so row 4 looks like row 0. Because a row is constant along
// x, GLU can change the width without blending different colours.
writers::Picture stripes(int width, int height, int bytesPerPixel) {
    static constexpr Rgba kColours[] = {{250, 10, 10, 255}, {10, 250, 10, 128}, {10, 10, 250, 0}, {250, 250, 10, 64}};
    writers::Picture picture(width, height, bytesPerPixel);
    for (int y = 0; y < height; ++y) {
        const Rgba& c = kColours[y % 4];
        for (int x = 0; x < width; ++x) {
            picture.set(x, y, std::uint8_t(c[0]), std::uint8_t(c[1]), std::uint8_t(c[2]), std::uint8_t(c[3]));
        }
    }
    return picture;
}

writers::Picture solid(int width, int height, int bytesPerPixel, Rgba colour) {
    writers::Picture picture(width, height, bytesPerPixel);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            picture.set(x, y, std::uint8_t(colour[0]), std::uint8_t(colour[1]), std::uint8_t(colour[2]),
                        std::uint8_t(colour[3]));
        }
    }
    return picture;
}

// Rows are packed without padding, so whole rows can be copied: with 4 rows, row 0 lands in row 3.
// Starting from a copy keeps the size and depth.
writers::Picture upsideDown(const writers::Picture& picture) {
    writers::Picture flipped = picture;
    const std::size_t row = std::size_t(picture.width) * picture.bytesPerPixel;
    for (int y = 0; y < picture.height; ++y) {
        std::copy_n(picture.pixels.begin() + std::ptrdiff_t(y * row), row,
                    flipped.pixels.begin() + std::ptrdiff_t((picture.height - 1 - y) * row));
    }
    return flipped;
}

// Pixels are stored blue, green, red, then alpha, hence the reversed indices. The fourth byte is
// read only at 4 bytes per pixel; x and y are not checked.
Rgba colourAt(const writers::Picture& picture, int x, int y) {
    const std::uint8_t* p = &picture.pixels[(std::size_t(y) * picture.width + x) * picture.bytesPerPixel];
    return {p[2], p[1], p[0], picture.bytesPerPixel == 4 ? p[3] : 255};
}

// Low byte first, so 0x1234 is stored as 0x34, 0x12. The at() calls throw if the field lies
// outside the bytes, rather than letting a wrong offset pass unnoticed.
void patch16(writers::Bytes& bytes, std::size_t offset, std::uint16_t value) {
    bytes.at(offset) = static_cast<std::uint8_t>(value);
    bytes.at(offset + 1) = static_cast<std::uint8_t>(value >> 8);
}

// The low half goes first, which keeps all four bytes in little-endian order.
void patch32(writers::Bytes& bytes, std::size_t offset, std::uint32_t value) {
    patch16(bytes, offset, static_cast<std::uint16_t>(value));
    patch16(bytes, offset + 2, static_cast<std::uint16_t>(value >> 16));
}

// A length past the end gives the whole file.
writers::Bytes prefix(const writers::Bytes& bytes, std::size_t length) {
    return writers::Bytes(bytes.begin(), bytes.begin() + std::ptrdiff_t(std::min(length, bytes.size())));
}

std::vector<std::string> capturedLines(const std::function<void()>& action) {
    // googletest allows one capture of standard output at a time, so calls must not be nested.
    testing::internal::CaptureStdout();
    action();
    const std::string out = testing::internal::GetCapturedStdout();
    std::vector<std::string> lines;
    std::size_t begin = 0;
    while (begin < out.size()) {
        const std::size_t end = out.find('\n', begin);
        if (end == std::string::npos) {
            // A last line without a newline is marked, so it cannot equal an expected line: "a\nb"
            // gives "a" and "b<no line end>".
            lines.push_back(out.substr(begin) + "<no line end>");
            break;
        }
        lines.push_back(out.substr(begin, end - begin));
        begin = end + 1;
    }
    return lines;
}

std::vector<std::string> linesFor(const std::vector<std::string>& patterns, const std::string& fileName) {
    std::vector<std::string> lines;
    for (std::string line : patterns) {
        const std::size_t at = line.find("{}");
        // Replaces the first {} of a pattern; a pattern without one is passed on unchanged.
        if (at != std::string::npos) line.replace(at, 2, fileName);
        lines.push_back(line);
    }
    return lines;
}

Rgba TextureLevel::texel(int x, int y) const {
    const std::uint8_t* p = &rgba[(std::size_t(y) * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// Leaves the texture bound, which parameter() relies on. A level without an image reports width 0
// and gets no texels.
TextureLevel readLevel(GLuint name, int level) {
    TextureLevel result;
    glBindTexture(GL_TEXTURE_2D, name);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &result.width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &result.height);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_INTERNAL_FORMAT, &result.internalFormat);
    if (result.width > 0 && result.height > 0) {
        // Four bytes per texel whatever the internal format, so rows are multiples of 4 and the
        // pack alignment set below adds no padding.
        result.rgba.resize(std::size_t(result.width) * result.height * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, result.rgba.data());
    }
    return result;
}

// None of these values but the zero binding is a GL default, so a loader that resets state to the
// defaults instead of restoring it is noticed.
void prepareState() {
    glBindTexture(GL_TEXTURE_2D, 0);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 2);
}

namespace {

// Starts at -1, which none of the checks expects, so a query that fails and writes nothing cannot
// pass.
GLint integer(GLenum what) {
    GLint value = -1;
    glGetIntegerv(what, &value);
    return value;
}

GLint environmentMode() {
    GLint mode = -1;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
    return mode;
}

// Asks about whichever texture is bound, so readLevel must have run first.
GLint parameter(GLenum what) {
    GLint value = -1;
    glGetTexParameteriv(GL_TEXTURE_2D, what, &value);
    return value;
}

void expectImage(GLuint name, const ExpectedImage& expected) {
    const TextureLevel level = readLevel(name, 0);
    // A wrong size ends this function here, before texels are compared at places that would not
    // correspond.
    ASSERT_EQ(level.width, expected.width);
    ASSERT_EQ(level.height, expected.height);
    EXPECT_EQ(level.internalFormat, expected.internalFormat);
    EXPECT_EQ(parameter(GL_TEXTURE_WRAP_S), GL_REPEAT);
    EXPECT_EQ(parameter(GL_TEXTURE_WRAP_T), GL_REPEAT);
    EXPECT_EQ(parameter(GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    EXPECT_EQ(parameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);

    const writers::Picture& source = expected.source;
    const bool scaled = source.width != expected.width || source.height != expected.height;
    // GLU's scaling may round a channel by one; an unscaled image must match exactly.
    const int tolerance = scaled ? 1 : 0;
    int mismatches = 0;
    for (int y = 0; y < level.height; ++y) {
        for (int x = 0; x < level.width; ++x) {
            // Integer division picks the source pixel: from 100 to 128 texels, x = 127 maps to 99.
            const Rgba want = colourAt(source, x * source.width / level.width, y * source.height / level.height);
            const Rgba got = level.texel(x, y);
            bool same = true;
            for (int c = 0; c < 4; ++c) same = same && std::abs(want[c] - got[c]) <= tolerance;
            // The first mismatch is printed in full and the others are only counted, so a wrong
            // image does not flood the output.
            if (!same && mismatches++ == 0) {
                ADD_FAILURE() << "texel (" << x << ", " << y << ") is " << got[0] << ' ' << got[1] << ' ' << got[2]
                              << ' ' << got[3] << ", expected " << want[0] << ' ' << want[1] << ' ' << want[2]
                              << ' ' << want[3];
            }
        }
    }
    EXPECT_EQ(mismatches, 0) << "texels differing from the picture";

    // The chain of mipmaps runs down to a single texel.
    int last = 0;
    while ((level.width >> last) > 1 || (level.height >> last) > 1) ++last;
    // For 256 x 128 the loop stops at level 8, where the shorter side has stayed at 1.
    const TextureLevel smallest = readLevel(name, last);
    EXPECT_EQ(smallest.width, 1);
    EXPECT_EQ(smallest.height, 1);
}

}  // namespace

void expectUpload(GLuint name, Upload upload, const ExpectedImage& expected) {
    EXPECT_EQ(integer(GL_UNPACK_ALIGNMENT), 8) << "pixel-store state not restored";
    EXPECT_EQ(integer(GL_UNPACK_ROW_LENGTH), 3) << "pixel-store state not restored";
    EXPECT_EQ(integer(GL_PACK_ALIGNMENT), 2) << "pixel-store state not restored";
    switch (upload) {
    case Upload::None:
        EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), 0);
        // A generated name becomes a texture only when first bound, so readLevel must not be
        // called in this case: it would bind the name itself.
        EXPECT_FALSE(glIsTexture(name)) << "texture bound for a refused file";
        EXPECT_EQ(environmentMode(), GL_REPLACE);
        break;
    case Upload::NoImage:
        EXPECT_TRUE(glIsTexture(name));
        EXPECT_EQ(readLevel(name, 0).width, 0);
        break;
    case Upload::Image:
        EXPECT_EQ(environmentMode(), GL_MODULATE);
        expectImage(name, expected);
        break;
    }
    // GL keeps an error flag until it is read, so this one check covers the load as well as the
    // queries above.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace texture_test
