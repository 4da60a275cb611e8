// Screenshot benchmark: what F12 costs at 1920 x 1080, with the viewer's own
// read-back and save, in a headless OSMesa context.
//
//   screenshot_bench [--repeat N] [--width W] [--height H]
//
// The frame a press delays pays for the main thread's share only: reading the
// back buffer (readBackBuffer) and starting the save (Screenshots::ready and
// start: the name's lookup and the worker thread). The worker's share, the PNG
// encoding and the file, runs beside the walk; it is timed too, alone
// (screenshot::save) and as seen from the main thread (start to the saved
// line). Runs in a fresh folder below the current one, removed at the end.
//
// Medians of wall time and of the main thread's processor time: the machine
// is shared, and wall time there mostly measures waiting for a core. For
// comparison, the same read-back as RGB, which Mesa serves by a slow path.
#include <GL/gl.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "app/capture/frame_readback.h"
#include "app/capture/screenshot_files.h"
#include "bench/osmesa_context.h"

namespace {

using Clock = std::chrono::steady_clock;

// This thread's own processor time: the worker and Mesa's threads run
// beside it, and what the frame pays is what this thread spends.
double processorSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Stopwatch {
    Clock::time_point wall = Clock::now();
    double cpu = processorSeconds();
    double wallSeconds() const { return std::chrono::duration<double>(Clock::now() - wall).count(); }
    double cpuSeconds() const { return processorSeconds() - cpu; }
};

struct Samples {
    std::vector<double> wall, cpu;
    void add(const Stopwatch& watch) {
        wall.push_back(watch.wallSeconds());
        cpu.push_back(watch.cpuSeconds());
    }
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void print(const char* what, const Samples& s) {
    const auto [low, high] = std::minmax_element(s.wall.begin(), s.wall.end());
    std::printf("  %-34s wall %8.2f ms (%.2f-%.2f) | cpu %8.2f ms\n", what, median(s.wall) * 1e3, *low * 1e3,
                *high * 1e3, median(s.cpu) * 1e3);
}

// Something like a frame of the scene to compress: smooth-shaded triangles
// of many colours over the whole picture, as terrain, roads and sky give.
void drawFrame(int triangles) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    glClearColor(0.2f, 0.2f, 1.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glShadeModel(GL_SMOOTH);
    glBegin(GL_TRIANGLES);
    for (int i = 0; i < triangles * 3; ++i) {
        glColor3f(unit(random), unit(random), unit(random));
        glVertex2f(unit(random) * 2.0f - 1.0f, unit(random) * 2.0f - 1.0f);
    }
    glEnd();
    glFinish();
}

}  // namespace

int main(int argc, char** argv) {
    int repeat = 9, width = 1920, height = 1080;  // --repeat at least 2: the first read is shown apart
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--repeat") == 0) repeat = std::max(2, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--width") == 0) width = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--height") == 0) height = std::max(1, std::atoi(argv[i + 1]));
    }
    const OsMesaContext context(width, height);
    drawFrame(3000);

    const std::filesystem::path folder = std::filesystem::absolute("screenshot-bench");
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);

    Samples read, start, save, whole, rgb;
    std::vector<unsigned char> rgbPixels(static_cast<std::size_t>(width) * height * 3, 0);
    std::size_t bytes = 0;
    int lines = 0;
    {
        screenshot::Screenshots shots([&](const std::string&) { ++lines; });
        for (int i = 0; i < repeat; ++i) {
            // The press's frame: the main thread's share.
            shots.request();
            Stopwatch frame;
            screenshot::Picture picture = readBackBuffer(width, height, shots.takeSpareStorage());
            read.add(frame);
            const screenshot::Picture kept = picture;
            Stopwatch starting;
            if (!shots.ready()) {  // the number: one file check, from where the last search ended
                std::fprintf(stderr, "no free number\n");
                return 1;
            }
            shots.start(std::move(picture));
            start.add(starting);
            // The rest of the frame's share is the start; the save itself
            // runs on while the frames go on. Until its line:
            while (shots.busy()) shots.reportFinished();
            whole.add(frame);

            // The worker's share alone, on this thread.
            const std::string name = "alone-" + std::to_string(i) + ".png";
            Stopwatch saving;
            if (!screenshot::save(kept, name)) {
                std::fprintf(stderr, "cannot save %s\n", name.c_str());
                return 1;
            }
            save.add(saving);
            bytes = std::filesystem::file_size(name);

            Stopwatch reading;
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgbPixels.data());
            glPixelStorei(GL_PACK_ALIGNMENT, 4);
            rgb.add(reading);
        }
    }
    std::filesystem::current_path(folder.parent_path());
    std::filesystem::remove_all(folder);

    std::printf("screenshot of %d x %d, %d runs, PNG of %zu bytes, %d saved lines\n", width, height, repeat, bytes,
                lines);
    std::printf(" the frame a press delays:\n");
    std::printf("  %-34s wall %8.2f ms             | cpu %8.2f ms\n", "first read back (fresh storage)",
                read.wall.front() * 1e3, read.cpu.front() * 1e3);
    print("read back (RGBA, storage reused)", Samples{{read.wall.begin() + 1, read.wall.end()},
                                                      {read.cpu.begin() + 1, read.cpu.end()}});
    print("start (name, thread)", start);
    print("(read back as RGB instead)", rgb);
    std::printf(" beside the walk:\n");
    print("save alone (encode + file)", save);
    print("press to saved line", whole);
    return lines == repeat ? 0 : 1;
}
