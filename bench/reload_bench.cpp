// Reload benchmark: what the watch on data/'s models and maps costs the
// viewer, with its own ModelFolderWatch and model library in a headless OSMesa
// context. Run in a scratch folder: it writes data/ there.
//
//   reload_bench look [--models N] [--looks N]
//       N small model files in data/ (default 3000), no model changing: the
//       cost of every idle step, with data/ quiet and with a file that is
//       no model written every second (each look then reads the folder,
//       spread over several steps), and of the folder read in one step for
//       comparison
//   reload_bench reload [--repeat N]
//       the large grid model (the load benchmark's, 89 MB): loading it as
//       start-up does and drawing its first frame, against reloading it
//       (load, record the lists, delete the old ones)
//   reload_bench opened [--maps N] [--files N] [--looks N]
//       a model opened by path naming N maps that are missing (default 100),
//       in a folder of N other files (default 3000): every idle step of the
//       watch on opened files timed, at 60 steps a second of watch time
//   reload_bench memory [--reloads N]
//       a textured model reloaded N times (default 200): resident memory and
//       the display lists and textures in existence, before and after
//
// Times are wall and processor time (the whole process's): the machine is shared.
#include <GL/gl.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <time.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include "app/library/model_folder_watch.h"
#include "app/library/model_library.h"
#include "app/opened/opened_scene.h"
#include "bench/osmesa_context.h"
#include "platform/folder_scan.h"
#include "tools/writers/image_writer.h"
#include "tools/writers/model_writer.h"

namespace {

using Clock = std::chrono::steady_clock;

// The loader reserves display lists and texture objects: a real context.
struct Context : OsMesaContext {
    Context() : OsMesaContext(64, 64) {}
};

void writeFile(const std::filesystem::path& path, const writers::Bytes& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

// A four-triangle pyramid in one material, textured with `map` when given.
writers::Bytes pyramid(const std::string& map = "") {
    writers::ByteWriter w;
    writers::beginChunk(w, ChunkId::Main);
    writers::beginChunk(w, ChunkId::Editor);
    writers::beginChunk(w, ChunkId::MaterialBlock);
    writers::nameChunk(w, ChunkId::MaterialName, "paint");
    if (!map.empty()) {
        writers::beginChunk(w, ChunkId::TextureMap);
        writers::nameChunk(w, ChunkId::MapFileName, map);
        w.end();
    }
    w.end();
    writers::objectChunk(w, {"pyramid", {0, 0, 0, 2, 0, 0, 1, 2, 0, 1, 1, 2}, {0, 1, 2, 0, 1, 3, 1, 2, 3, 2, 0, 3},
                             {{"paint", {0, 1, 2, 3}}}, {0, 0, 1, 0, 0.5f, 1, 0.5f, 0.5f}});
    w.end();
    w.end();
    return w.take();
}

// This thread's processor time: what a step costs itself, without the time
// the shared machine gives to others while it runs.
double threadMicroseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e6 + double(now.tv_nsec) / 1e3;
}

double microseconds(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(p * static_cast<double>(values.size())))];
}

// Runs `step` with the console lines it prints going nowhere.
void quiet(const std::function<void()>& step) {
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    close(null);
    step();
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
}

int look(int models, int looks) {
    std::filesystem::create_directories("data");
    const writers::Bytes bytes = pyramid();
    for (int i = 0; i < models; ++i) writeFile("data/m" + std::to_string(i) + ".3ds", bytes);
    Context context;
    quiet([] { loadModelLibrary(); });
    int calls = 0;
    ModelFolderWatch watch([&](const std::vector<std::string>&) { ++calls; });
    auto t = Clock::now();
    watch.start(t);

    // Steps a second apart in watch time may begin looks; steps in between
    // go on with the look under way. Every step is timed. Quiet seconds
    // first (nothing in data/ changes: the folder is not read), then busy
    // ones (a file that is no model is written each second, so that every
    // look reads the whole folder and finds nothing to do).
    struct Steps {
        std::vector<double> wall, cpu, lookTotals;
    };
    const auto run = [&](bool busy) {
        Steps out;
        for (int l = 0; l < looks; ++l) {
            if (busy) writeFile("data/note.txt", {static_cast<unsigned char>(l)});
            t += ModelFolderWatch::kLookEvery;
            double total = 0.0;
            // The steps of one look, from the one that begins it to the one that acts on it.
            for (bool more = true; more;) {
                const auto begin = Clock::now();
                const double beginCpu = threadMicroseconds();
                watch.step(t);
                out.cpu.push_back(threadMicroseconds() - beginCpu);
                const double took = microseconds(Clock::now() - begin);
                out.wall.push_back(took);
                total += took;
                more = watch.lookUnderWay();
            }
            out.lookTotals.push_back(total);
        }
        return out;
    };
    const Steps quietSteps = run(false);
    const Steps busySteps = run(true);
    // The same folder read whole in one step, as a watch without spreading would.
    std::vector<double> whole;
    for (int l = 0; l < looks; ++l) {
        const auto begin = Clock::now();
        std::vector<platform::StampedEntry> found;
        platform::FolderScan scan(std::filesystem::absolute("data").string());
        while (scan.next(1u << 20, ReloadRules::endings(), found)) {
        }
        whole.push_back(microseconds(Clock::now() - begin));
    }
    // The decision alone, over the whole folder's list.
    std::vector<double> decide;
    {
        std::vector<platform::StampedEntry> found;
        platform::FolderScan scan(std::filesystem::absolute("data").string());
        while (scan.next(1u << 20, ReloadRules::endings(), found)) {
        }
        ReloadRules decisions;
        decisions.start(found);
        for (int l = 0; l < looks; ++l) {
            const auto begin = Clock::now();
            const auto actions = decisions.look(found, t, [](const std::string&) { return std::nullopt; });
            decide.push_back(microseconds(Clock::now() - begin));
            if (!actions.empty()) return 1;
        }
    }
    std::printf("look: %d model files, %d looks each\n", models, looks);
    for (const auto& [what, steps] : {std::pair<const char*, const Steps&>{"quiet folder", quietSteps},
                                      std::pair<const char*, const Steps&>{"a change each second", busySteps}}) {
        std::printf("  %s, %zu steps: one step wall median %.1f us, 99th percentile %.1f us, max %.1f us\n", what,
                    steps.wall.size(), percentile(steps.wall, 0.5), percentile(steps.wall, 0.99),
                    *std::max_element(steps.wall.begin(), steps.wall.end()));
        std::printf("    this thread's processor time: median %.1f us, 99th percentile %.1f us, max %.1f us\n",
                    percentile(steps.cpu, 0.5), percentile(steps.cpu, 0.99),
                    *std::max_element(steps.cpu.begin(), steps.cpu.end()));
        std::printf("    a look's steps together: median %.1f us\n", percentile(steps.lookTotals, 0.5));
    }
    std::printf("  the folder read and stamped in one step: median %.1f us, max %.1f us\n", percentile(whole, 0.5),
                *std::max_element(whole.begin(), whole.end()));
    std::printf("  deciding over the whole list: median %.1f us, max %.1f us\n", percentile(decide, 0.5),
                *std::max_element(decide.begin(), decide.end()));
    std::printf("  changes reported: %d\n", calls);
    return calls == 0 ? 0 : 1;
}

// Many models copied into data/ at once while the viewer runs: every idle
// step timed until all are stored, against loading them all in one step.
int arrive(int models) {
    std::filesystem::create_directories("data");
    Context context;
    quiet([] { loadModelLibrary(); });
    // Built by appending: GCC 12 warns falsely on "..." + std::string here.
    const auto name = [](int i) { return std::string("g").append(std::to_string(i)).append(".3ds"); };
    int stored = 0;
    ModelFolderWatch watch([&](const std::vector<std::string>& files) { stored += static_cast<int>(files.size()); });
    auto t = Clock::now();
    watch.start(t);
    const writers::Bytes bytes = writers::gridModel({1, 8281, 16200});
    for (int i = 0; i < models; ++i) writeFile(std::filesystem::path("data") / name(i), bytes);
    std::vector<double> steps;
    quiet([&] {
        for (int n = 0; stored < models && n < 100000; ++n) {
            t += std::chrono::milliseconds(50);
            const auto begin = Clock::now();
            watch.step(t);
            steps.push_back(microseconds(Clock::now() - begin));
        }
    });
    if (stored != models) return 1;
    // What one step did when a look loaded (and recorded) everything it found.
    std::filesystem::create_directories("all/data");
    for (int i = 0; i < models; ++i) writeFile(std::filesystem::path("all/data") / name(i), bytes);
    std::filesystem::current_path("all");
    modelList.head.reset();
    const auto begin = Clock::now();
    quiet([&] {
        for (int i = 0; i < models; ++i) loadNewModel(name(i));
    });
    const double allAtOnce = microseconds(Clock::now() - begin);
    std::printf("arrive: %d models of %zu bytes copied in at once\n", models, bytes.size());
    std::printf("  %zu idle steps until all were stored: longest %.1f ms, median %.3f ms, together %.1f ms\n",
                steps.size(), *std::max_element(steps.begin(), steps.end()) / 1e3, percentile(steps, 0.5) / 1e3,
                std::accumulate(steps.begin(), steps.end(), 0.0) / 1e3);
    std::printf("  all %d loaded in one step: %.1f ms\n", models, allAtOnce / 1e3);
    return 0;
}

// A pyramid in `maps` materials, each naming its own map "skinN.jpg".
writers::Bytes manyMaps(int maps) {
    writers::ByteWriter w;
    writers::beginChunk(w, ChunkId::Main);
    writers::beginChunk(w, ChunkId::Editor);
    for (int i = 0; i < maps; ++i) {
        writers::beginChunk(w, ChunkId::MaterialBlock);
        writers::nameChunk(w, ChunkId::MaterialName, "paint" + std::to_string(i));
        writers::beginChunk(w, ChunkId::TextureMap);
        writers::nameChunk(w, ChunkId::MapFileName, "skin" + std::to_string(i) + ".jpg");
        w.end();
        w.end();
    }
    writers::objectChunk(w, {"pyramid", {0, 0, 0, 2, 0, 0, 1, 2, 0, 1, 1, 2}, {0, 1, 2, 0, 1, 3, 1, 2, 3, 2, 0, 3},
                             {{"paint0", {0, 1, 2, 3}}}, {0, 0, 1, 0, 0.5f, 1, 0.5f, 0.5f}});
    w.end();
    w.end();
    return w.take();
}

// A model opened by path whose maps are all missing, in a full folder (a
// download beside thousands of other files): what the watch on opened files
// costs each idle step while nothing changes.
int openedLook(int maps, int files, int looks) {
    std::filesystem::create_directories("opened");
    for (int i = 0; i < files; ++i) writeFile("opened/photo" + std::to_string(i) + ".dat", {1});
    writeFile("opened/model.3ds", manyMaps(maps));
    Context context;
    CameraState eye;
    WalkArea area;
    OpenedScene scene(eye, area);
    auto t = Clock::now();
    quiet([&] { scene.open({"opened/model.3ds"}, t); });
    constexpr int kStepsPerLook = 15;  // 60 a second
    constexpr auto kStep = OpenedScene::kLookEvery / kStepsPerLook;
    const int steps = looks * kStepsPerLook;
    std::vector<double> wall, cpu;
    quiet([&] {
        for (int i = 0; i < steps; ++i) {
            t += kStep;
            const auto begin = Clock::now();
            const double beginCpu = threadMicroseconds();
            scene.look(t);
            cpu.push_back(threadMicroseconds() - beginCpu);
            wall.push_back(microseconds(Clock::now() - begin));
        }
    });
    const double total = std::accumulate(wall.begin(), wall.end(), 0.0);
    const double totalCpu = std::accumulate(cpu.begin(), cpu.end(), 0.0);
    const auto busy = std::count_if(cpu.begin(), cpu.end(), [](double us) { return us > 20.0; });
    std::printf("opened: a model naming %d missing maps, in a folder of %d other files; %d idle steps, 60 a second\n",
                maps, files, steps);
    std::printf("  one step wall median %.3f ms, 99th percentile %.3f ms, max %.3f ms\n", percentile(wall, 0.5) / 1e3,
                percentile(wall, 0.99) / 1e3, *std::max_element(wall.begin(), wall.end()) / 1e3);
    std::printf("  this thread's processor time: median %.3f ms, max %.3f ms\n", percentile(cpu, 0.5) / 1e3,
                *std::max_element(cpu.begin(), cpu.end()) / 1e3);
    std::printf("  all steps together %.1f ms wall, %.1f ms processor: per look of %lld ms %.2f ms wall, %.2f ms "
                "processor, %.1f steps over 20 us\n",
                total / 1e3, totalCpu / 1e3,
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(OpenedScene::kLookEvery).count()),
                total / 1e3 / looks, totalCpu / 1e3 / looks, double(busy) / looks);
    return 0;
}

struct Times {
    double wall = 0.0;
    double cpu = 0.0;
};

template <typename Work>
Times timed(Work work) {
    const auto wall = Clock::now();
    const std::clock_t cpu = std::clock();
    work();
    return {microseconds(Clock::now() - wall) / 1000.0, double(std::clock() - cpu) * 1000.0 / CLOCKS_PER_SEC};
}

int reload(int repeat) {
    std::filesystem::create_directories("data");
    writeFile("data/big.3ds", writers::gridModel({}));
    std::printf("reload: data/big.3ds, %.1f MB, %d times each (ms, wall / processor)\n",
                double(std::filesystem::file_size("data/big.3ds")) / (1 << 20), repeat);
    Context context;
    std::vector<double> loadWall, loadCpu, reloadWall, reloadCpu;
    for (int i = 0; i < repeat; ++i) {
        // As start-up: the loader, then the first frame records the lists.
        removeModel("big.3ds");
        Times t = timed([] {
            quiet([] { loadModelLibrary(); });
            findModel("big.3ds")->draw(0, false);
            glFinish();
        });
        loadWall.push_back(t.wall);
        loadCpu.push_back(t.cpu);
        t = timed([] {
            quiet([] { reloadModel("big.3ds"); });
            glFinish();
        });
        reloadWall.push_back(t.wall);
        reloadCpu.push_back(t.cpu);
    }
    // The reload's parts, on their own: the loader, recording the new lists,
    // deleting the old lists and textures, freeing the old arrays.
    Model3DS* old = findModel("big.3ds");
    old->draw(0, false);
    Model3DS* newer = nullptr;
    const Times construct = timed([&] { quiet([&] { newer = new Model3DS("data/big.3ds", 1.0f); }); });
    const Times record = timed([&] {
        newer->recordLists();
        glFinish();
    });
    const Times release = timed([&] {
        old->releaseGlNames();
        glFinish();
    });
    const Times swap = timed([&] {
        old->swapContents(*newer);
        delete newer;
    });
    std::printf("  parts: loader %.0f / %.0f, record %.0f / %.0f, delete lists and textures %.0f / %.0f, "
                "free old arrays %.0f / %.0f\n",
                construct.wall, construct.cpu, record.wall, record.cpu, release.wall, release.cpu, swap.wall, swap.cpu);
    // Only the first start-up takes its memory fresh from the system, as the
    // viewer's own start-up does; later ones reuse what the removal freed.
    std::printf("  start-up load + first frame: first %.0f / %.0f (fresh memory, as the viewer starts), "
                "median %.0f / %.0f\n", loadWall.front(), loadCpu.front(), percentile(loadWall, 0.5),
                percentile(loadCpu, 0.5));
    std::printf("  reload (load, record, delete old): median %.0f / %.0f\n", percentile(reloadWall, 0.5),
                percentile(reloadCpu, 0.5));
    return 0;
}

double residentMegabytes() {
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr) return 0.0;
    unsigned long size = 0, resident = 0;
    const int read = std::fscanf(statm, "%lu %lu", &size, &resident);
    std::fclose(statm);
    return read == 2 ? double(resident) * double(sysconf(_SC_PAGESIZE)) / (1 << 20) : 0.0;
}

std::pair<int, int> glNames() {
    int lists = 0, textures = 0;
    for (GLuint n = 1; n <= 65536; ++n) {
        lists += glIsList(n) == GL_TRUE;
        textures += glIsTexture(n) == GL_TRUE;
    }
    return {lists, textures};
}

constexpr int kWarmUpReloads = 50;

int memory(int reloads) {
    std::filesystem::create_directories("data");
    writeFile("data/m.3ds", pyramid("paint.bmp"));
    writers::Picture picture(256, 256, 3);
    writeFile("data/paint.bmp", writers::bmpFile(picture));
    Context context;
    quiet([] { loadModelLibrary(); });
    findModel("m.3ds")->draw(0, false);
    // The first reloads grow the process once (Mesa's own caches and the
    // allocator's pools settle): shown, then left out of the growth.
    const double atStart = residentMegabytes();
    quiet([] {
        for (int i = 0; i < kWarmUpReloads; ++i) {
            reloadModel("m.3ds");
            findModel("m.3ds")->draw(0, false);
        }
    });
    const double before = residentMegabytes();
    const auto namesBefore = glNames();
    quiet([&] {
        for (int i = 0; i < reloads; ++i) {
            reloadModel("m.3ds");
            findModel("m.3ds")->draw(0, false);
        }
    });
    glFinish();
    const double after = residentMegabytes();
    const auto namesAfter = glNames();
    std::printf("memory: %d reloads of a model with a 256 x 256 map\n", reloads);
    std::printf("  resident: %.1f MB loaded, %.1f MB after %d reloads to warm up, %.1f MB after %d more\n", atStart,
                before, kWarmUpReloads, after, reloads);
    std::printf("  display lists: %d before, %d after; textures: %d before, %d after\n", namesBefore.first,
                namesAfter.first, namesBefore.second, namesAfter.second);
    return namesBefore == namesAfter ? 0 : 1;
}

int usage() {
    std::fprintf(stderr, "usage: reload_bench look [--models N] [--looks N] | arrive [--models N] | reload [--repeat N] | "
                         "memory [--reloads N] | opened [--maps N] [--files N] [--looks N]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    const std::string mode = argv[1];
    int count = -1, second = -1, files = -1;
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        const int value = std::atoi(argv[i + 1]);
        if (option == "--models" || option == "--repeat" || option == "--reloads" || option == "--maps")
            count = value;
        else if (option == "--looks")
            second = value;
        else if (option == "--files")
            files = value;
        else
            return usage();
    }
    if (mode == "look") return look(count > 0 ? count : 3000, second > 0 ? second : 20);
    if (mode == "arrive") return arrive(count > 0 ? count : 50);
    if (mode == "reload") return reload(count > 0 ? count : 3);
    if (mode == "memory") return memory(count > 0 ? count : 200);
    if (mode == "opened") return openedLook(count > 0 ? count : 100, files >= 0 ? files : 3000, second > 0 ? second : 8);
    return usage();
}
