// Map benchmark: decoding a 4096 x 4096 JPEG and PNG with the viewer's own
// decoders against Debian's command-line decoders on the same files, and the
// upload with mipmaps apart, in one run, in a headless OSMesa context.
//
//   map_bench [--repeat N] [--size S]     (defaults: 5, 4096)
//   map_bench --shared-map M               (M materials, e.g. 8)
//
// --shared-map: a model whose M materials name one 161-byte JPEG that
// declares 8192 x 8192 (its data ends after the header; the decoder fills in
// the rest), loaded with the modern maps in a child process of its own:
// wall and processor time of the load, and the child's peak memory.
//
// The files are written in code into a fresh folder below the current one
// (removed at the end): a picture like a photograph (smooth shading, edges,
// a little grain) as a 4:2:0 JPEG of quality 90 and as an 8-bit RGB PNG.
// Ours: map the file and decode it (texture::decodePng / decodeJpeg, as a
// modern map is loaded). Theirs: `djpeg -outfile /dev/null` and
// `pngtopnm >/dev/null`, each a whole process (their start and their PNM
// output included, which they cannot leave out). Upload: uploadMipmaps of the
// decoded pixels (gluBuild2DMipmaps through the viewer's own scaling), and
// the whole load (texture::loadModernMap) for the sum.
//
// Medians of wall time and of processor time (this thread's, or the child
// process's user + system): the machine is shared, and wall time there
// mostly measures waiting for a core. The ratios are of processor times.
#include <GL/gl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/osmesa_context.h"
#include "model/chunk_ids.h"
#include "model/model_types.h"
#include "tools/writers/model_writer.h"
#include "platform/file_bytes.h"
#include "tests/texture/map_files.h"
#include "texture/map_decode.h"
#include "texture/modern_map.h"
#include "texture/texture_upload.h"

namespace {

using Clock = std::chrono::steady_clock;

double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double childSeconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

struct Samples {
    std::vector<double> wall, cpu;
    double medianWall() const { return median(wall); }
    double medianCpu() const { return median(cpu); }
    static double median(std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values.empty() ? 0.0 : values[values.size() / 2];
    }
};

template <typename Action>
void timeInProcess(Samples& samples, Action action) {
    const auto wall = Clock::now();
    const double cpu = threadSeconds();
    action();
    samples.cpu.push_back(threadSeconds() - cpu);
    samples.wall.push_back(std::chrono::duration<double>(Clock::now() - wall).count());
}

// One command through the shell; its processor time is the children's.
bool timeCommand(Samples& samples, const std::string& command) {
    const auto wall = Clock::now();
    const double cpu = childSeconds();
    const int status = std::system(command.c_str());
    samples.cpu.push_back(childSeconds() - cpu);
    samples.wall.push_back(std::chrono::duration<double>(Clock::now() - wall).count());
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Like a photograph of a surface: smooth shading, a few hard edges and grain.
writers::Picture photo(int size) {
    writers::Picture picture(size, size, 3);
    std::mt19937 random(11);
    std::uniform_int_distribution<int> grain(-6, 6);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double u = double(x) / size, v = double(y) / size;
            const double wood = std::sin((u * 40.0 + std::sin(v * 9.0) * 3.0) * 3.14159);
            const bool knot = std::hypot(u - 0.6, v - 0.3) < 0.08;
            int r = int(150 + 50 * wood + 40 * v), g = int(100 + 35 * wood), b = int(60 + 20 * wood + 30 * u);
            if (knot) r -= 60, g -= 50, b -= 30;
            const int n = grain(random);
            auto clamp = [](int c) { return std::uint8_t(std::clamp(c, 0, 255)); };
            picture.set(x, y, clamp(r + n), clamp(g + n), clamp(b + n));
        }
    }
    return picture;
}

texture::DecodedImage decodeFile(const std::string& path, bool png) {
    const platform::FileBytes file(path);
    if (file.status() != platform::FileBytes::Status::Read) return {};
    const texture::DecodeLimits limits;
    return png ? texture::decodePng(file.data(), file.size(), limits)
               : texture::decodeJpeg(file.data(), file.size(), limits);
}

void print(const char* what, const Samples& s) {
    std::printf("  %-44s wall %8.1f ms | cpu %8.1f ms\n", what, s.medianWall() * 1e3, s.medianCpu() * 1e3);
}

// A 16 x 16 JPEG whose frame header says 8192 x 8192, cut after its scan header.
writers::Bytes tinyHugeJpeg() {
    writers::Bytes jpeg = map_files::jpegFile(writers::Picture(16, 16, 3), false, false);
    for (std::size_t i = 0; i + 8 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {  // start of frame: length, precision, height, width
            jpeg[i + 5] = jpeg[i + 7] = 0x20;
            jpeg[i + 6] = jpeg[i + 8] = 0x00;
        }
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA) {  // start of scan: its header, then nothing
            jpeg.resize(i + 2 + (std::size_t(jpeg[i + 2]) << 8 | jpeg[i + 3]));
            break;
        }
    }
    return jpeg;
}

int sharedMap(int materials) {
    const std::filesystem::path folder = std::filesystem::absolute("map-bench-shared");
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const writers::Bytes jpeg = tinyHugeJpeg();
    writers::ByteWriter w;
    writers::beginChunk(w, ChunkId::Main);
    writers::beginChunk(w, ChunkId::Editor);
    for (int i = 0; i < materials; ++i) {
        writers::beginChunk(w, ChunkId::MaterialBlock);
        writers::nameChunk(w, ChunkId::MaterialName, std::to_string(i));
        writers::beginChunk(w, ChunkId::TextureMap);
        writers::nameChunk(w, ChunkId::MapFileName, "tiny.jpg");
        w.end();
        w.end();
    }
    w.end();
    w.end();
    const std::string model = (folder / "m.3ds").string();
    if (!writers::writeFile((folder / "tiny.jpg").string(), jpeg) || !writers::writeFile(model, w.take())) return 1;
    std::printf("shared map: %d materials naming one %zu-byte JPEG declaring 8192 x 8192\n", materials, jpeg.size());
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        const OsMesaContext context(64, 64);
        const auto wall = Clock::now();
        const double cpu = threadSeconds();
        ModelLoadOptions options;
        options.modernMaps = true;
        const Model3DS loaded(model.c_str(), 1.0f, options);
        std::printf("  load: wall %.2f s | cpu %.2f s | %zu textures\n",
                    std::chrono::duration<double>(Clock::now() - wall).count(), threadSeconds() - cpu,
                    loaded.textures.size());
        std::fflush(stdout);
        _exit(0);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    std::printf("  peak memory of the load's process: %.0f MB\n", double(usage.ru_maxrss) / 1024.0);
    std::filesystem::remove_all(folder);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--shared-map") == 0) return sharedMap(std::max(1, std::atoi(argv[2])));
    int repeat = 5, size = 4096;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--repeat") == 0) repeat = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--size") == 0) size = std::max(16, std::atoi(argv[i + 1]));
    }
    const OsMesaContext context(64, 64);
    const std::filesystem::path folder = std::filesystem::absolute("map-bench");
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);

    const writers::Picture picture = photo(size);
    const std::string jpeg = (folder / "photo.jpg").string();
    const std::string png = (folder / "photo.png").string();
    if (!writers::writeFile(jpeg, map_files::jpegFile(picture, false, false, 90, true)) ||
        !writers::writeFile(png, map_files::pngFile(picture, map_files::PngKind::Rgb8))) {
        std::fprintf(stderr, "cannot write the files in %s\n", folder.c_str());
        return 1;
    }
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    std::printf("map benchmark: %d x %d, %d runs each; JPEG %ju bytes, PNG %ju bytes; GL_MAX_TEXTURE_SIZE %d\n", size,
                size, repeat, std::uintmax_t(std::filesystem::file_size(jpeg)),
                std::uintmax_t(std::filesystem::file_size(png)), maxSize);

    bool ok = true;
    for (const bool isPng : {false, true}) {
        const std::string& path = isPng ? png : jpeg;
        const std::string theirs =
            isPng ? "pngtopnm '" + path + "' >/dev/null" : "djpeg -outfile /dev/null '" + path + "'";
        Samples ours, command, upload, whole;
        texture::DecodedImage image;
        // Alternating, so that a change in the machine's load touches both alike.
        for (int i = 0; i < repeat; ++i) {
            timeInProcess(ours, [&] { image = decodeFile(path, isPng); });
            ok &= timeCommand(command, theirs);
        }
        if (image.status != texture::DecodedImage::Status::Decoded) {
            std::fprintf(stderr, "%s did not decode\n", path.c_str());
            return 1;
        }
        const unsigned format = image.channels == 4 ? GL_RGBA : GL_RGB;
        const texture::PixelFormat pixelFormat{format, format, std::uint32_t(image.channels)};
        for (int i = 0; i < repeat; ++i) {
            GLuint name = 0;
            glGenTextures(1, &name);
            timeInProcess(upload, [&] {
                ok &= texture::uploadMipmaps(name, pixelFormat, int(image.width), int(image.height), 1,
                                             image.pixels.data());
                glFinish();
            });
            glDeleteTextures(1, &name);
            timeInProcess(whole, [&] {
                const auto loaded = texture::loadModernMap(path);  // prints its line
                glFinish();
                if (loaded) glDeleteTextures(1, &*loaded);
            });
        }
        std::printf("%s\n", isPng ? "PNG" : "JPEG");
        print("decode, ours (map + decode to RGB)", ours);
        print(isPng ? "decode, pngtopnm (whole process)" : "decode, djpeg (whole process)", command);
        print("upload with mipmaps (uploadMipmaps)", upload);
        print("whole load (loadModernMap, with its line)", whole);
        std::printf("  ratio ours / %s, processor time: %.2f (wall %.2f)\n", isPng ? "pngtopnm" : "djpeg",
                    ours.medianCpu() / command.medianCpu(), ours.medianWall() / command.medianWall());
    }
    std::filesystem::remove_all(folder);
    if (!ok) std::fprintf(stderr, "a command or an upload failed (djpeg: libjpeg-turbo-progs, pngtopnm: netpbm)\n");
    return ok ? 0 : 1;
}
