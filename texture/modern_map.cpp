#include "texture/modern_map.h"

#include <GL/gl.h>

#include <string_view>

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

// Decodes with `decode`, uploads and prints the outcome. The file's bytes
// are let go once the pixels are decoded.
template <typename Decode>
void decodeAndUpload(const LoaderWords& words, const std::string& path, std::uint32_t textureName,
                     std::optional<platform::FileBytes>& file, Decode decode) {
    using Status = DecodedImage::Status;
    DecodedImage image = decode(file->data(), file->size());
    file.reset();
    switch (image.status) {
    case Status::Decoded:
        break;
    case Status::PartlyDecoded:
        platform::printLine(tagged(words, " WARNING: Texture '" + path + "' is truncated; the rest is filled in"));
        break;
    case Status::Truncated:
        platform::printLine(truncatedMessage(words, path));
        return;
    case Status::NotReadable:
        platform::printLine(notReadableMessage(words, path));
        return;
    case Status::TooLarge:
        platform::printLine(tagged(words, " ERROR: Texture '" + path + "' is " + std::to_string(image.width) + " x " +
                                              std::to_string(image.height) + ", larger than the viewer takes"));
        return;
    }
    const unsigned format = image.channels == 4 ? GL_RGBA : GL_RGB;
    const PixelFormat pixelFormat{format, format, static_cast<std::uint32_t>(image.channels)};
    const bool built = uploadMipmaps(textureName, pixelFormat, static_cast<int>(image.width),
                                     static_cast<int>(image.height), 1, image.pixels.data());
    platform::printLine(built ? loadedMessage(words, path) : mipmapFailureMessage(words, path));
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
    if (path != named) platform::printLine("[3DS] WARNING: Map '" + named + "' not found; taking '" + path + "'");
    std::optional<platform::FileBytes> file(std::in_place, path);
    const Kind byName = kindOfName(path);
    const Kind byContent = kindOfContent(*file);
    const Kind kind = byContent != Kind::None ? byContent : byName;
    if (kind == Kind::None) {
        platform::printLine("[3DS] WARNING: Could not load map '" + path +
                            "'\n[3DS] WARNING: (texture must be PNG, JPEG, TGA or BMP)");
        return std::nullopt;
    }
    const LoaderWords& words = wordsOf(kind);
    GLuint name = 0;
    glGenTextures(1, &name);
    if (file->status() != platform::FileBytes::Status::Read || file->data() == nullptr) {
        platform::printLine(openFailureMessage(words, file->status(), path));
        return name;
    }
    if (byName != Kind::None && byName != kind) {
        platform::printLine(tagged(words, " WARNING: Texture '" + path + "' is a " + std::string(words.kind) +
                                              " image, not " + std::string(wordsOf(byName).kind)));
    }
    const ByteView bytes(file->data(), file->size());
    switch (kind) {
    case Kind::Png:
        decodeAndUpload(words, path, name, file,
                        [&](const unsigned char* d, std::size_t n) { return decodePng(d, n, limits); });
        break;
    case Kind::Jpeg:
        decodeAndUpload(words, path, name, file,
                        [&](const unsigned char* d, std::size_t n) { return decodeJpeg(d, n, limits); });
        break;
    case Kind::Bmp:
        // What the classic loader takes, or cannot tell from a short header, it loads itself.
        if (readBmpHeader(bytes, nullptr).verdict == ImageLayout::Verdict::Accepted || !bytes.has(0, 54)) {
            file.reset();
            BmpTextureLoader{path.c_str(), name};
        } else {
            decodeAndUpload(words, path, name, file,
                            [&](const unsigned char* d, std::size_t n) { return decodeBmp(d, n, limits); });
        }
        break;
    case Kind::Tga:
        if (readTgaHeader(bytes, nullptr).verdict == ImageLayout::Verdict::Accepted || !bytes.has(0, 18)) {
            file.reset();
            TgaTextureLoader{path.c_str(), name};
        } else {
            decodeAndUpload(words, path, name, file,
                            [&](const unsigned char* d, std::size_t n) { return decodeTga(d, n, limits); });
        }
        break;
    case Kind::None:
        break;
    }
    return name;
}

}  // namespace texture
