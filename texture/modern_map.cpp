#include "texture/modern_map.h"

#include <GL/gl.h>

#include <string_view>
#include <vector>

#include "platform/console.h"
#include "platform/file_bytes.h"
#include "platform/new_file.h"
#include "platform/paths.h"
#include "texture/bmp_texture_loader.h"
#include "texture/texture_upload.h"
#include "texture/tga_texture_loader.h"

namespace texture {

namespace {

enum class Kind { None, Png, Jpeg, Bmp, Tga };

constexpr LoaderWords kPngWords{"[PNG]", "PNG"};
constexpr LoaderWords kJpegWords{"[JPG]", "JPEG"};
constexpr LoaderWords kBmpWords{"[BMP]", "BMP"};
constexpr LoaderWords kTgaWords{"[TGA]", "TGA"};

const LoaderWords& wordsOf(Kind kind) {
    switch (kind) {
    case Kind::Png: return kPngWords;
    case Kind::Jpeg: return kJpegWords;
    case Kind::Tga: return kTgaWords;
    case Kind::Bmp:
    case Kind::None: break;
    }
    return kBmpWords;
}

// The classic loaders' choice first (".tga" anywhere, then ".bmp"), so that
// every name they take goes where they send it; then the extension.
Kind kindOfName(std::string_view path) {
    if (path.find(".tga") != std::string_view::npos) return Kind::Tga;
    if (path.find(".bmp") != std::string_view::npos) return Kind::Bmp;
    const std::size_t dot = path.find_last_of("./\\");
    if (dot == std::string_view::npos || path[dot] != '.') return Kind::None;
    const std::string_view extension = path.substr(dot + 1);
    if (extension == "png") return Kind::Png;
    if (extension == "jpg" || extension == "jpeg") return Kind::Jpeg;
    return Kind::None;
}

Kind kindOfContent(const platform::FileBytes& file) {
    if (file.status() != platform::FileBytes::Status::Read) return Kind::None;
    switch (contentKind(file.data(), file.size())) {
    case ContentKind::Png: return Kind::Png;
    case ContentKind::Jpeg: return Kind::Jpeg;
    case ContentKind::Bmp: return Kind::Bmp;
    case ContentKind::Unknown: break;
    }
    return Kind::None;
}

// Unknown counts as there: the named file is then opened and its own line says why not.
bool exists(const std::string& path) { return platform::entryAt(platform::resolvePath(path)) != platform::Entry::None; }

std::string tagged(const LoaderWords& words, std::string_view text) {
    std::string line(words.tag);
    return line.append(text);
}

std::string notReadableMessage(const LoaderWords& words, const std::string& path) {
    return tagged(words, " ERROR: Texture '" + path + "' is not a readable " + std::string(words.kind) + " image");
}

std::string sizeText(std::uint32_t width, std::uint32_t height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

std::uint64_t texelsOf(std::uint64_t width, std::uint64_t height) { return uploadedSide(width) * uploadedSide(height); }

// Whether alpha values cut something out: some below 255, yet not all 0.
// A picture wholly transparent stores no alpha but an unused byte (as many
// 32-bit BMP and TGA writers leave it), and is drawn opaque.
template <typename Alpha>
bool cutsOut(std::size_t count, Alpha alphaAt) {
    bool below = false, above = false;
    for (std::size_t i = 0; i < count && !(below && above); ++i) {
        const unsigned char a = alphaAt(i);
        below = below || a != 255;
        above = above || a != 0;
    }
    return below && above;
}

bool anyAlphaBelowFull(const unsigned char* pixels, std::size_t count, int channels) {
    return channels == 4 && cutsOut(count, [&](std::size_t i) { return pixels[4 * i + 3]; });
}

// The same for a texture a classic loader uploaded: its first level read back
// when it holds alpha at all.
bool uploadedAlphaBelowFull(std::uint32_t textureName) {
    GLint alphaBits = 0, width = 0, height = 0;
    glBindTexture(GL_TEXTURE_2D, textureName);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_ALPHA_SIZE, &alphaBits);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    bool below = false;
    if (alphaBits > 0 && width > 0 && height > 0) {
        std::vector<unsigned char> alpha(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        glPixelStorei(GL_PACK_SKIP_ROWS, 0);
        glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_ALPHA, GL_UNSIGNED_BYTE, alpha.data());
        glPopClientAttrib();
        below = cutsOut(alpha.size(), [&](std::size_t i) { return alpha[i]; });
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    return below;
}

// Decodes with `decode`, reduces the picture to `limits`' fit, uploads and
// prints the outcome. The file's bytes are let go once the pixels are decoded.
// Gives the texels of the texture's first level, 0 when none was built, and
// whether its picture has alpha below full in `hasAlpha`.
template <typename Decode>
std::uint64_t decodeAndUpload(const LoaderWords& words, const std::string& path, std::uint32_t textureName,
                              std::optional<platform::FileBytes>& file, const DecodeLimits& limits, Decode decode,
                              bool& hasAlpha) {
    using Status = DecodedImage::Status;
    DecodedImage image = decode(file->data(), file->size());
    file.reset();
    reduceToFit(image, limits);  // the kinds decoded at the file's own size
    switch (image.status) {
    case Status::Decoded:
        break;
    case Status::PartlyDecoded:
        platform::printLine(tagged(words, " WARNING: Texture '" + path + "' is truncated; the rest is filled in"));
        break;
    case Status::Truncated:
        platform::printLine(truncatedMessage(words, path));
        return 0;
    case Status::NotReadable:
        platform::printLine(notReadableMessage(words, path));
        return 0;
    case Status::TooLarge:
        platform::printLine(tagged(words, " ERROR: Texture '" + path + "' is " + sizeText(image.width, image.height) +
                                              ", larger than the viewer takes"));
        return 0;
    }
    // Reduced below what the GL's side asks: the model's budget did it.
    DecodeLimits sideOnly = limits;
    sideOnly.fitPixels = ~std::uint64_t{0};
    if (limits.reduction(image.sourceWidth, image.sourceHeight) >
        sideOnly.reduction(image.sourceWidth, image.sourceHeight)) {
        platform::printLine(tagged(words, " WARNING: Texture '" + path + "' reduced from " +
                                              sizeText(image.sourceWidth, image.sourceHeight) + " to " +
                                              sizeText(image.width, image.height) +
                                              ": the model's maps are over their budget"));
    }
    hasAlpha = anyAlphaBelowFull(image.pixels.data(), std::size_t{image.width} * image.height, image.channels);
    const unsigned format = image.channels == 4 ? GL_RGBA : GL_RGB;
    const PixelFormat pixelFormat{format, format, static_cast<std::uint32_t>(image.channels)};
    const bool built = uploadMipmaps(textureName, pixelFormat, static_cast<int>(image.width),
                                     static_cast<int>(image.height), 1, image.pixels.data());
    platform::printLine(built ? loadedMessage(words, path) : mipmapFailureMessage(words, path));
    return built ? texelsOf(image.width, image.height) : 0;
}

// A file the classic loader takes: whether it fits `limits` as it is (else
// it is decoded and reduced), and the texels it then holds.
bool classicFits(const ImageLayout& layout, const DecodeLimits& limits) {
    if (layout.width < 1 || layout.height < 1) return true;  // refused by GLU unread
    if (layout.width > 0xFFFFFFFF || layout.height > 0xFFFFFFFF) return true;  // beyond GLU, as before
    return limits.reduction(static_cast<std::uint32_t>(layout.width), static_cast<std::uint32_t>(layout.height)) == 1;
}

// Nothing for a file the classic loader refuses for its cut rows.
std::uint64_t classicTexels(const ImageLayout& layout, const ByteView& bytes) {
    if (layout.verdict != ImageLayout::Verdict::Accepted || !rowsFit(layout.rows, bytes.size())) return 0;
    if (layout.width < 1 || layout.height < 1) return 0;
    return texelsOf(static_cast<std::uint64_t>(layout.width), static_cast<std::uint64_t>(layout.height));
}

}  // namespace

std::string mapFileTaken(const std::string& path) {
    return mapFileTaken(path, [](const std::string& candidate) { return exists(candidate); });
}

std::string mapFileTaken(const std::string& path, const std::function<bool(const std::string&)>& exists) {
    if (exists(path)) return path;
    const std::size_t dot = path.find_last_of("./\\");
    if (dot == std::string::npos || path[dot] != '.') return path;
    const std::string_view extension = std::string_view(path).substr(dot + 1);
    for (const char* other : {"png", "jpg", "jpeg", "bmp", "tga"}) {
        if (extension == other) continue;
        const std::string candidate = path.substr(0, dot + 1) + other;
        if (exists(candidate)) return candidate;
    }
    return path;
}

std::optional<std::uint32_t> loadModernMap(const std::string& named, const DecodeLimits& limits) {
    const std::string path = mapFileTaken(named);
    if (path != named) platform::printLine(namesakeMessage(named, path));
    return loadMapFile(path, limits).name;
}

std::string namesakeMessage(const std::string& named, const std::string& taken) {
    return "[3DS] WARNING: Map '" + named + "' not found; taking '" + taken + "'";
}

MapLoad loadMapFile(const std::string& path, const DecodeLimits& limits) {
    std::optional<platform::FileBytes> file(std::in_place, path);
    const Kind byName = kindOfName(path);
    const Kind byContent = kindOfContent(*file);
    const Kind kind = byContent != Kind::None ? byContent : byName;
    if (kind == Kind::None) {
        platform::printLine("[3DS] WARNING: Could not load map '" + path +
                            "'\n[3DS] WARNING: (texture must be PNG, JPEG, TGA or BMP)");
        return {};
    }
    const LoaderWords& words = wordsOf(kind);
    GLuint name = 0;
    glGenTextures(1, &name);
    MapLoad load{name, 0};
    if (file->status() != platform::FileBytes::Status::Read || file->data() == nullptr) {
        platform::printLine(openFailureMessage(words, file->status(), path));
        return load;
    }
    if (byName != Kind::None && byName != kind) {
        platform::printLine(tagged(words, " WARNING: Texture '" + path + "' is a " + std::string(words.kind) +
                                              " image, not " + std::string(wordsOf(byName).kind)));
    }
    const ByteView bytes(file->data(), file->size());
    switch (kind) {
    case Kind::Png:
        load.texels = decodeAndUpload(words, path, name, file, limits,
                                      [&](const unsigned char* d, std::size_t n) { return decodePng(d, n, limits); },
                                      load.hasAlpha);
        break;
    case Kind::Jpeg:
        load.texels = decodeAndUpload(words, path, name, file, limits,
                                      [&](const unsigned char* d, std::size_t n) { return decodeJpeg(d, n, limits); },
                                      load.hasAlpha);
        break;
    case Kind::Bmp: {
        // What the classic loader takes, or cannot tell from a short header, it loads itself,
        // unless it must be reduced.
        const ImageLayout layout = readBmpHeader(bytes, nullptr);
        const bool accepted = layout.verdict == ImageLayout::Verdict::Accepted;
        if ((accepted && classicFits(layout, limits)) || !bytes.has(0, 54)) {
            load.texels = classicTexels(layout, bytes);
            file.reset();
            BmpTextureLoader{path.c_str(), name};
        } else {
            load.texels = decodeAndUpload(words, path, name, file, limits,
                                          [&](const unsigned char* d, std::size_t n) { return decodeBmp(d, n, limits); },
                                          load.hasAlpha);
        }
        break;
    }
    case Kind::Tga: {
        const ImageLayout layout = readTgaHeader(bytes, nullptr);
        const bool accepted = layout.verdict == ImageLayout::Verdict::Accepted;
        if ((accepted && classicFits(layout, limits)) || !bytes.has(0, 18)) {
            load.texels = classicTexels(layout, bytes);
            file.reset();
            TgaTextureLoader{path.c_str(), name};
            load.hasAlpha = load.texels != 0 && uploadedAlphaBelowFull(name);
        } else {
            load.texels = decodeAndUpload(words, path, name, file, limits,
                                          [&](const unsigned char* d, std::size_t n) { return decodeTga(d, n, limits); },
                                          load.hasAlpha);
        }
        break;
    }
    case Kind::None:
        break;
    }
    return load;
}

}  // namespace texture
