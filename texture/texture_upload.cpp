/*
 * Loads an image file into an OpenGL texture and reports the outcome on the console. loadTexture
 * drives it: readAndUpload reads the file, has the caller's readHeader turn the bytes into an
 * ImageLayout, checks with rowsFit that the rows lie inside the file, and hands them to
 * uploadMipmaps. The order matters, since the header's numbers come from the file and no pixel may
 * be touched before rowsFit has agreed. Refusals are printed where they are found, while the
 * result of an upload travels back as an Outcome and is printed after the file has been released.
 */
#include "texture/texture_upload.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "platform/console.h"

namespace texture {

namespace {

std::string line(const LoaderWords& words, std::string_view before, std::string_view fileName,
                 std::string_view after) {
    std::string text;
    text.reserve(words.tag.size() + before.size() + fileName.size() + after.size() + 1);
    text.append(words.tag).append(before).append(fileName).append(after);
    return text;
}

// The power of two nearest to `n` (at least 1), halfway cases going up.
int nearestPowerOfTwo(int n) {
    // Stopping at INT_MAX / 2 keeps the doubling from overflowing: power ends at 2^30 at most,
    // even for a larger n.
    int power = 1;
    while (power < n && power <= INT_MAX / 2) power *= 2;
    // Here power is the first one not below n, so the choice is between it and its half. For 5 the
    // candidates are 8 and 4, at distances 3 and 1, giving 4; for 6 both distances are 2 and the
    // strict comparison keeps 8.
    if (power > n && n - power / 2 < power - n) power /= 2;
    return power;
}

// Refused means the reason has already been printed; the other two leave the printing to
// loadTexture.
enum class Outcome { Refused, Loaded, MipmapsFailed };

// The top-down rows of `rows` in `file`, bottom row first: GLU takes rows
// bottom-up, and a negative height is not something it accepts.
std::vector<unsigned char> bottomUpCopy(const ByteView& file, const PixelRows& rows) {
    // Whole strides are copied, padding included, so the caller can pass the same alignment for
    // the copy as for the file's rows. rowsFit must have accepted the rows first, as nothing is
    // checked here.
    const std::uint64_t stride = rows.stride();
    std::vector<unsigned char> copy(static_cast<std::size_t>(stride * rows.count));
    const unsigned char* first = file.data() + rows.offset;
    for (std::uint64_t row = 0; row < rows.count; ++row) {
        // With 3 rows, copy row 0 comes from file row 2, row 1 from row 1 and row 2 from row 0.
        const unsigned char* from = first + (rows.count - 1 - row) * stride;
        std::copy(from, from + stride, copy.begin() + static_cast<std::ptrdiff_t>(row * stride));
    }
    return copy;
}

Outcome readAndUpload(const LoaderWords& words, const char* fileName, std::uint32_t textureName,
                     const std::function<ImageLayout(const ByteView&)>& readHeader) {
    const platform::FileBytes file(fileName);
    // A Read status with no data is refused too, so readHeader and the pointer arithmetic below
    // have real bytes to work on.
    if (file.status() != platform::FileBytes::Status::Read || file.data() == nullptr) {
        platform::printLine(openFailureMessage(words, file.status(), fileName));
        return Outcome::Refused;
    }
    const ByteView bytes(file.data(), file.size());
    const ImageLayout layout = readHeader(bytes);
    switch (layout.verdict) {
    case ImageLayout::Verdict::Accepted:
        break;
    case ImageLayout::Verdict::ShortHeader:
        platform::printLine(truncatedMessage(words, fileName));
        return Outcome::Refused;
    case ImageLayout::Verdict::InvalidFormat:
        platform::printLine(invalidFormatMessage(words, fileName));
        return Outcome::Refused;
    case ImageLayout::Verdict::InvalidDepth:
        platform::printLine(invalidDepthMessage(words, fileName));
        return Outcome::Refused;
    }
    // This has to come before any pointer is formed from rows.offset. A file that ends within its
    // pixels gets the same line as one that ends within its header.
    if (!rowsFit(layout.rows, bytes.size())) {
        platform::printLine(truncatedMessage(words, fileName));
        return Outcome::Refused;
    }
    // Only a file of several gigabytes gets here with a size that GLU's int
    // cannot hold; GLU could not scale such an image anyway.
    if (layout.width > INT_MAX || layout.height > INT_MAX) return Outcome::MipmapsFailed;

    const int alignment = static_cast<int>(layout.rows.alignment);
    const int width = static_cast<int>(layout.width);
    const int height = static_cast<int>(layout.height);
    bool built;
    if (layout.topDown && layout.rows.stride() > 0) {
        const std::vector<unsigned char> copy = bottomUpCopy(bytes, layout.rows);
        built = uploadMipmaps(textureName, layout.format, width, height, alignment, copy.data());
    } else {
        // Also for sizes below 1 either way up: GLU rejects those unread.
        built = uploadMipmaps(textureName, layout.format, width, height, alignment,
                              bytes.data() + layout.rows.offset);
    }
    return built ? Outcome::Loaded : Outcome::MipmapsFailed;
}

}  // namespace

std::string openFailureMessage(const LoaderWords& words, platform::FileBytes::Status status,
                               std::string_view fileName) {
    using Status = platform::FileBytes::Status;
    switch (status) {
    case Status::Empty:
        return line(words, " ERROR: Texture '", fileName, "' is empty");
    case Status::ReadFailed:
    case Status::Read:  // reached only for bytes that are not there
        return line(words, " ERROR: Could not map '", fileName, "' in memory");
    case Status::OpenFailed:
        break;
    }
    return line(words, " ERROR: Could not open '", fileName, "'");
}

std::string invalidFormatMessage(const LoaderWords& words, std::string_view fileName) {
    // The line break is part of the text, so both lines go out in one printLine call; the tag is
    // added again to mark the second.
    std::string text = line(words, " ERROR: '", fileName, "' is an texture invalid format\n");
    text.append(words.tag).append(" ERROR: It should be an uncompressed 24/32bpp ").append(words.kind);
    return text;
}

std::string invalidDepthMessage(const LoaderWords& words, std::string_view fileName) {
    std::string text = line(words, " ERROR: Invalid texture color depth, '", fileName, "' must be uncompressed 24/32bpp ");
    return text.append(words.kind);
}

std::string truncatedMessage(const LoaderWords& words, std::string_view fileName) {
    return line(words, " ERROR: Texture '", fileName, "' is truncated");
}

std::string mipmapFailureMessage(const LoaderWords& words, std::string_view fileName) {
    return line(words, " ERROR: Could not build mipmaps for '", fileName, "'");
}

std::string loadedMessage(const LoaderWords& words, std::string_view fileName) {
    return line(words, " Texture '", fileName, "' loaded");
}

std::optional<PixelFormat> formatForDepth(std::uint32_t bitsPerPixel) {
    switch (bitsPerPixel) {
    case 24:
        return PixelFormat{GL_RGB, GL_BGR_EXT, 3};
    case 32:
        return PixelFormat{GL_RGBA, GL_BGRA_EXT, 4};
    default:
        return std::nullopt;
    }
}

bool rowsFit(const PixelRows& rows, std::size_t fileSize) {
    // Checked first because the unsigned subtraction below would wrap round for an offset past the
    // end.
    if (rows.offset > fileSize) return false;
    const std::uint64_t remaining = fileSize - rows.offset;
    const std::uint64_t stride = rows.stride();
    // Avoids dividing by zero. An image without pixels passes here and is left for GLU to reject,
    // so it ends as a mipmap failure and not as a truncated file.
    if (stride == 0 || rows.count == 0) return true;
    // Dividing avoids the product stride * count, which could overflow. With a stride of 300 and
    // 10 rows, 3000 remaining bytes give 10 and fit, while 2999 give 9 and do not.
    return remaining / stride >= rows.count;
}

void loadTexture(const LoaderWords& words, const char* fileName, std::uint32_t textureName,
                 const std::function<ImageLayout(const ByteView&)>& readHeader) {
    switch (readAndUpload(words, fileName, textureName, readHeader)) {
    case Outcome::Refused:
        break;
    case Outcome::Loaded:
        platform::printLine(loadedMessage(words, fileName));
        break;
    case Outcome::MipmapsFailed:
        platform::printLine(mipmapFailureMessage(words, fileName));
        break;
    }
}

bool uploadMipmaps(std::uint32_t textureName, const PixelFormat& format, int width, int height,
                   int alignment, const unsigned char* pixels) {
    glBindTexture(GL_TEXTURE_2D, textureName);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    // The environment mode belongs to the texture unit, not to the texture object, so it stays in
    // force for textures bound later.
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);

    // The rows were bounds-checked for exactly this layout, so the unpack
    // state is set to it, whatever other code left behind, and then restored.
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_FALSE);

    // GLU's mipmap builder (9.0) leaves the top row black when it rescales
    // the width of an image whose height needs no rescaling. gluScaleImage
    // has no such fault, so images of other sizes are scaled here first, to
    // the nearest powers of two as GLU would, and built from that copy.
    GLint result = GLU_INVALID_VALUE;
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    // nearestPowerOfTwo needs at least 1, so smaller sizes pass through unchanged for GLU to
    // reject. An image of 300 x 200 becomes 256 x 256, unless maxSize is lower.
    const int scaledWidth = width >= 1 ? std::min(nearestPowerOfTwo(width), maxSize) : width;
    const int scaledHeight = height >= 1 ? std::min(nearestPowerOfTwo(height), maxSize) : height;
    if (width >= 1 && height >= 1 && (scaledWidth != width || scaledHeight != height)) {
        std::vector<unsigned char> scaled(std::size_t(scaledWidth) * std::size_t(scaledHeight) * format.bytesPerPixel);
        // gluScaleImage writes through the pack state, and the buffer has no room for row padding:
        // at an alignment of 4, rows of 2 three-byte pixels would take 8 bytes instead of 6. The
        // client attribute push above covers these settings as well.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        glPixelStorei(GL_PACK_SKIP_ROWS, 0);
        glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
        glPixelStorei(GL_PACK_SWAP_BYTES, GL_FALSE);
        result = gluScaleImage(format.pixelFormat, width, height, GL_UNSIGNED_BYTE, pixels, scaledWidth,
                               scaledHeight, GL_UNSIGNED_BYTE, scaled.data());
        if (result == 0) {
            // The source is now the tightly packed copy, so the file's row alignment no longer
            // applies.
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            result = gluBuild2DMipmaps(GL_TEXTURE_2D, static_cast<GLint>(format.internalFormat), scaledWidth,
                                       scaledHeight, format.pixelFormat, GL_UNSIGNED_BYTE, scaled.data());
        }
    } else {
        result = gluBuild2DMipmaps(GL_TEXTURE_2D, static_cast<GLint>(format.internalFormat), width, height,
                                   format.pixelFormat, GL_UNSIGNED_BYTE, pixels);
    }
    glPopClientAttrib();
    // GLU returns 0 for success. A failed scaling skips the build and its error code arrives here.
    return result == 0;
}

}  // namespace texture
