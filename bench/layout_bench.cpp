// Layout benchmark: what a scene file (data/scene.txt) costs the viewer, with
// the viewer's own model library, ActiveLayout and file-layout drawing, in a
// headless OSMesa context.
//
//   layout_bench --write-models FOLDER COUNT
//       COUNT small models (a four-triangle pyramid each, one material)
//   layout_bench --write-scene FILE LINES FOLDER
//       LINES place lines over the .3ds files of FOLDER
//   layout_bench start [--repeat N] WITH WITHOUT
//       ActiveLayout::start in WITH (its data/ holds the models and scene.txt)
//       against WITHOUT (the same without scene.txt)
//   layout_bench look [--repeat N] [--frame-ms T]
//       the idle step's look at the file, in the current folder: a call that
//       only reads the clock, and a look that searches the folder and stats
//   layout_bench draw [--frames N] [--rounds N] [--only PATH]
//       the file layout's frame in the current folder, against the same list
//       calls made directly and against drawing by name, the steps in
//       between, and two leaner ways of drawing the same; --only draws one
//       path's frames (0 the file layout, 1 the direct calls, ...) without
//       timing, for callgrind
//
// Each mode reports medians of wall time and of processor time (the whole
// process's, Mesa's rendering threads included): the machine is shared.
#include <GL/gl.h>
#include <GL/glu.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/layout/active_layout.h"
#include "app/layout/placement_drawing.h"
#include "app/layout/scene_file_reader.h"
#include "app/library/model_library.h"
#include "app/walk/camera.h"
#include "app/walk/vehicle.h"
#include "bench/osmesa_context.h"
#include "render/material_state.h"
#include "tools/writers/model_writer.h"

namespace {

using Clock = std::chrono::steady_clock;

double processorSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);  // every thread of the process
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
    void add(const Stopwatch& watch, double per = 1.0) {
        wall.push_back(watch.wallSeconds() / per);
        cpu.push_back(watch.cpuSeconds() / per);
    }
};

double median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// "median (min-max)" in the unit given by `scale` (1e3: ms, 1e6: us, 1e9: ns).
std::string spread(const std::vector<double>& values, double scale, const char* unit) {
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    char text[128];
    std::snprintf(text, sizeof text, "%9.3f %s (%.3f-%.3f)", median(values) * scale, unit, *low * scale,
                  *high * scale);
    return text;
}

void printRow(const char* what, const Samples& s, double scale, const char* unit) {
    std::printf("  %-22s wall %s | cpu %s\n", what, spread(s.wall, scale, unit).c_str(),
                spread(s.cpu, scale, unit).c_str());
}

// The loader's and the layout's console lines go to /dev/null while they
// run, so that the figures stand alone; the writes still happen.
class QuietConsole {
public:
    QuietConsole() {
        std::fflush(stdout);
        saved_ = dup(STDOUT_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        close(null);
    }
    ~QuietConsole() {
        std::fflush(stdout);
        dup2(saved_, STDOUT_FILENO);
        close(saved_);
    }
    QuietConsole(const QuietConsole&) = delete;
    QuietConsole& operator=(const QuietConsole&) = delete;

private:
    int saved_ = -1;
};

// The viewer's window is 640 x 480; the context draws into memory.
class Context : OsMesaContext {
public:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 480;
    Context() : OsMesaContext(kWidth, kHeight) {}
};

// Models and scene files -------------------------------------------------

// A pyramid on a triangular base, about 2 units across, one material of its
// own colour: four triangles in one face group.
writers::Bytes pyramidModel(int number) {
    writers::ByteWriter w;
    writers::beginChunk(w, ChunkId::Main);
    writers::beginChunk(w, ChunkId::Editor);
    writers::beginChunk(w, ChunkId::MaterialBlock);
    writers::nameChunk(w, ChunkId::MaterialName, "paint");
    writers::beginChunk(w, ChunkId::DiffuseColour);
    writers::colourBytes(w, static_cast<std::uint8_t>(number * 37), static_cast<std::uint8_t>(number * 91),
                         static_cast<std::uint8_t>(128 + number % 128));
    w.end();
    w.end();
    // File axes: z up.
    const std::vector<float> xyz = {-1.0f, -0.6f, 0.0f, 1.0f, -0.6f, 0.0f, 0.0f, 1.1f, 0.0f, 0.0f, 0.0f, 2.0f};
    const std::vector<std::uint16_t> faces = {0, 2, 1, 0, 1, 3, 1, 2, 3, 2, 0, 3};
    writers::objectChunk(w, {"pyramid", xyz, faces, {{"paint", {0, 1, 2, 3}}}, {}});
    w.end();
    w.end();
    return w.take();
}

int writeModels(const std::string& folder, int count) {
    std::filesystem::create_directories(folder);
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "m%04d.3ds", i);
        if (!writers::writeFile(folder + "/" + name, pyramidModel(i))) {
            std::fprintf(stderr, "cannot write %s/%s\n", folder.c_str(), name);
            return 1;
        }
    }
    return 0;
}

// Place lines cycling through the folder's models in name order, each name
// written one of three ways the viewer takes (as the file is named, without
// ".3ds", in capitals), at positions and turns from a fixed pseudo-random
// sequence over the walk area.
int writeScene(const std::string& file, int lines, const std::string& folder) {
    std::vector<std::string> models;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && name.size() > 4 && name.ends_with(".3ds")) models.push_back(name);
    }
    std::sort(models.begin(), models.end());
    if (models.empty()) {
        std::fprintf(stderr, "no .3ds files in %s\n", folder.c_str());
        return 1;
    }
    std::uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<double>(seed >> 8) / static_cast<double>(1u << 24);  // [0, 1)
    };
    std::ofstream out(file, std::ios::binary);
    for (int i = 0; i < lines; ++i) {
        std::string name = models[static_cast<std::size_t>(i) % models.size()];
        if (i % 3 == 1) name.resize(name.size() - 4);
        if (i % 3 == 2) std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
        char line[160];
        std::snprintf(line, sizeof line, "place %s %.2f %.2f %.2f %.1f\n", name.c_str(), next() * 280.0 - 140.0,
                      next() * 2.0, next() * 280.0 - 140.0, next() * 360.0);
        out << line;
    }
    return out ? 0 : 1;
}

// start --------------------------------------------------------------------

struct WatchTargets {
    CameraState camera;
    WalkArea walkArea;
    VehicleState vehicle;
    ActiveLayout watch{{camera, walkArea, vehicle}};
};

int benchStart(int repeat, const std::string& with, const std::string& without) {
    const Context context;
    std::filesystem::current_path(with);
    {
        const QuietConsole quiet;
        loadModelLibrary();
    }
    Samples withFile, withoutFile;
    std::size_t placed = 0;
    bool stray = false;  // a layout read where there is no file
    // Alternating, so that both see the same state of caches and allocator.
    for (int r = 0; r < repeat; ++r) {
        for (const bool file : {true, false}) {
            std::filesystem::current_path(file ? with : without);
            auto targets = std::make_unique<WatchTargets>();
            const QuietConsole quiet;
            const Stopwatch watch;
            targets->watch.start(ActiveLayout::Clock::now());
            (file ? withFile : withoutFile).add(watch);
            const FileLayout* layout = targets->watch.fileLayout();
            if (file) placed = layout != nullptr ? layout->placements.size() : 0;
            if (!file) stray = stray || layout != nullptr;
        }
    }
    std::printf("layout start: ActiveLayout::start, %zu placements resolved, median of %d (min-max)\n", placed,
                repeat);
    printRow("with scene.txt", withFile, 1e3, "ms");
    printRow("without", withoutFile, 1e3, "ms");
    std::printf("  added by the file: wall %.3f ms, cpu %.3f ms\n",
                (median(withFile.wall) - median(withoutFile.wall)) * 1e3,
                (median(withFile.cpu) - median(withoutFile.cpu)) * 1e3);
    if (stray) std::fprintf(stderr, "%s/data holds a scene file\n", without.c_str());
    return placed > 0 && !stray ? 0 : 1;
}

// look ---------------------------------------------------------------------

int benchLook(int repeat, double frameMs) {
    // No models are loaded: a look at an unchanged file never reaches them.
    WatchTargets targets;
    {
        const QuietConsole quiet;
        targets.watch.start(ActiveLayout::Clock::now());
    }
    if (targets.watch.fileLayout() == nullptr) {
        std::fprintf(stderr, "no data/scene.txt in the current folder\n");
        return 1;
    }
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("data")) ++files;

    // Calls that only read the clock: the last look is put an hour ahead, so
    // that none of them is due to look at the file.
    constexpr int kCalls = 200000;
    targets.watch.look(ActiveLayout::Clock::now() + std::chrono::hours(1));
    Samples quiet;
    for (int r = 0; r < repeat; ++r) {
        const Stopwatch watch;
        for (int i = 0; i < kCalls; ++i) targets.watch.look(ActiveLayout::Clock::now());
        quiet.add(watch, kCalls);
    }

    // Looks: each call a second after the last, so each one searches the
    // folder and stats the file it finds there, as once a second in the viewer.
    Samples looks;
    auto at = ActiveLayout::Clock::now() + std::chrono::hours(2);
    for (int r = 0; r < repeat * 10; ++r) {
        at += SceneFileWatch::kLookEvery;
        const Stopwatch watch;
        targets.watch.look(at);
        looks.add(watch);
    }
    if (targets.watch.fileLayout() == nullptr) return 1;

    // The idle step, without the look, draws one frame: `frameMs` long. With
    // it, every frame makes one quiet call, and one frame a second also looks.
    const double perFrame = median(quiet.cpu) + median(looks.cpu) * frameMs / 1e3;
    std::printf("layout look: %zu entries in data/, ActiveLayout::look, median (min-max)\n", files);
    printRow("call, clock only", quiet, 1e9, "ns");
    printRow("look (search + stat)", looks, 1e6, "us");
    std::printf("  per frame of %.1f ms at one look a second: %.3f us (cpu), %.5f %% of the frame\n", frameMs,
                perFrame * 1e6, perFrame / (frameMs / 1e3) * 100.0);
    return 0;
}

// draw ---------------------------------------------------------------------

// The viewer's fixed state (app/edge/window.cpp) and the view of its frame, set
// without GLUT: the view on the projection stack, looking over the
// placements from above one side of the walk area.
void setUpView() {
    glClearColor(0.2f, 0.2f, 1.0f, 0.0f);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_DEPTH_TEST);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glEnable(GL_LIGHTING);
    const GLfloat ambient[] = {0.3f, 0.3f, 0.3f, 1.0f};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    const GLfloat lightPosition[] = {30.0f, 30.0f, -30.0f, 1.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, lightPosition);
    glEnable(GL_LIGHT0);
    glViewport(0, 0, Context::kWidth, Context::kHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, static_cast<double>(Context::kWidth) / Context::kHeight, 1.0, 10000.0);
    gluLookAt(0.0, 120.0, 260.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// The same placements with nothing but their display lists: no model or
// material state at all.
void drawListsDirectly(const FileLayout& file) {
    glEnable(GL_TEXTURE_2D);
    for (const PlacedModel& p : file.placements) {
        glPushMatrix();
        glTranslatef(p.x, p.y, p.z);
        glRotatef(p.turn, 0.0f, 1.0f, 0.0f);
        for (const MeshObject& mesh : p.model->meshes) {
            for (const auto& [material, list] : mesh.groupLists) {
                if (list != 0) glCallList(list);
            }
        }
        glPopMatrix();
    }
}

// The same placements found by name on every frame, as the built-in layout
// draws its rows.
void drawByName(const FileLayout& file, const std::vector<std::string>& names) {
    glEnable(GL_TEXTURE_2D);
    for (std::size_t i = 0; i < file.placements.size(); ++i) {
        const PlacedModel& p = file.placements[i];
        glPushMatrix();
        glTranslatef(p.x, p.y, p.z);
        glRotatef(p.turn, 0.0f, 1.0f, 0.0f);
        drawModelByName(names[i], -1);
        glPopMatrix();
    }
}

// Steps between the direct list calls and the model's own draw, each adding
// one part of what Model3DS::draw and MeshObject::draw do around a list call,
// to show what each part costs.
enum class Extra { ModelState, Texture, PushAttrib, Material };

void drawWithExtras(const FileLayout& file, Extra upTo) {
    glEnable(GL_TEXTURE_2D);
    for (const PlacedModel& p : file.placements) {
        glPushMatrix();
        glTranslatef(p.x, p.y, p.z);
        glRotatef(p.turn, 0.0f, 1.0f, 0.0f);
        // Model3DS::draw without an override texture, not centred.
        GLboolean genS = GL_FALSE;
        GLboolean genT = GL_FALSE;
        glGetBooleanv(GL_TEXTURE_GEN_S, &genS);
        glGetBooleanv(GL_TEXTURE_GEN_T, &genT);
        glShadeModel(GL_SMOOTH);
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
        glPushMatrix();
        for (const MeshObject& mesh : p.model->meshes) {
            for (const auto& [name, triangles] : mesh.faceGroups) {
                const Material& material = p.model->materials[name];
                if (upTo >= Extra::Texture) glBindTexture(GL_TEXTURE_2D, material.textured ? material.texture : 0);
                if (upTo >= Extra::PushAttrib) glPushAttrib(GL_LIGHTING_BIT);
                if (upTo >= Extra::Material) render::applyMaterial(material);
                if (const auto found = mesh.groupLists.find(name); found != mesh.groupLists.end() && found->second != 0) {
                    glCallList(found->second);
                }
                if (upTo >= Extra::PushAttrib) glPopAttrib();
            }
        }
        glPopMatrix();
        if (genS == GL_TRUE) glEnable(GL_TEXTURE_GEN_S); else glDisable(GL_TEXTURE_GEN_S);
        if (genT == GL_TRUE) glEnable(GL_TEXTURE_GEN_T); else glDisable(GL_TEXTURE_GEN_T);
        glPopMatrix();
    }
}

// Two ways the model's own drawing could cost less, measured here to weigh
// them; the viewer draws neither.
//
// The same as Model3DS::draw for these placements, without the calls that
// change nothing: glIsEnabled instead of glGetBooleanv, texture generation
// switched off and back on only when it was on, no matrix push and pop when
// the model is not centred. The mesh drawing is the model's own.
void drawLeanModelState(const FileLayout& file) {
    glEnable(GL_TEXTURE_2D);
    for (const PlacedModel& p : file.placements) {
        glPushMatrix();
        glTranslatef(p.x, p.y, p.z);
        glRotatef(p.turn, 0.0f, 1.0f, 0.0f);
        const GLboolean genS = glIsEnabled(GL_TEXTURE_GEN_S);
        const GLboolean genT = glIsEnabled(GL_TEXTURE_GEN_T);
        glShadeModel(GL_SMOOTH);
        if (genS == GL_TRUE) glDisable(GL_TEXTURE_GEN_S);
        if (genT == GL_TRUE) glDisable(GL_TEXTURE_GEN_T);
        for (MeshObject& mesh : p.model->meshes) mesh.draw(0, false);
        if (genS == GL_TRUE) glEnable(GL_TEXTURE_GEN_S);
        if (genT == GL_TRUE) glEnable(GL_TEXTURE_GEN_T);
        glPopMatrix();
    }
}

// The placements of one model, in file order.
struct ModelBatch {
    Model3DS* model = nullptr;
    std::vector<const PlacedModel*> placements;
};

// Batches in the order their models first appear in the file.
std::vector<ModelBatch> batchesByModel(const FileLayout& file) {
    std::vector<ModelBatch> batches;
    std::unordered_map<const Model3DS*, std::size_t> index;
    for (const PlacedModel& p : file.placements) {
        const auto [at, added] = index.try_emplace(p.model, batches.size());
        if (added) batches.push_back({p.model, {}});
        batches[at->second].placements.push_back(&p);
    }
    return batches;
}

// Each model's state set once a frame, as Model3DS::draw and MeshObject::draw
// set it, with every placement of the model drawn inside: the group's list
// called once per placement under that placement's matrix.
void drawGroupedByModel(const std::vector<ModelBatch>& batches) {
    glEnable(GL_TEXTURE_2D);
    for (const ModelBatch& batch : batches) {
        GLboolean genS = GL_FALSE;
        GLboolean genT = GL_FALSE;
        glGetBooleanv(GL_TEXTURE_GEN_S, &genS);
        glGetBooleanv(GL_TEXTURE_GEN_T, &genT);
        glShadeModel(GL_SMOOTH);
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
        for (const MeshObject& mesh : batch.model->meshes) {
            for (const auto& [name, triangles] : mesh.faceGroups) {
                const Material& material = batch.model->materials[name];
                glBindTexture(GL_TEXTURE_2D, material.textured ? material.texture : 0);
                glPushAttrib(GL_LIGHTING_BIT);
                render::applyMaterial(material);
                if (const auto found = mesh.groupLists.find(name); found != mesh.groupLists.end() && found->second != 0) {
                    for (const PlacedModel* p : batch.placements) {
                        glPushMatrix();
                        glTranslatef(p->x, p->y, p->z);
                        glRotatef(p->turn, 0.0f, 1.0f, 0.0f);
                        glCallList(found->second);
                        glPopMatrix();
                    }
                }
                glPopAttrib();
            }
        }
        if (genS == GL_TRUE) glEnable(GL_TEXTURE_GEN_S); else glDisable(GL_TEXTURE_GEN_S);
        if (genT == GL_TRUE) glEnable(GL_TEXTURE_GEN_T); else glDisable(GL_TEXTURE_GEN_T);
    }
}

void clearFrame() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
}

std::vector<unsigned char> readFrame() {
    std::vector<unsigned char> pixels(std::size_t{Context::kWidth} * Context::kHeight * 4);
    glFinish();
    glReadPixels(0, 0, Context::kWidth, Context::kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// Pixels that are not the clear colour: where something was drawn.
std::vector<bool> covered(const std::vector<unsigned char>& pixels) {
    std::vector<bool> mask(pixels.size() / 4);
    const unsigned char background[3] = {51, 51, 255};
    for (std::size_t i = 0; i < mask.size(); ++i) {
        mask[i] = !std::equal(background, background + 3, pixels.begin() + 4 * static_cast<std::ptrdiff_t>(i));
    }
    return mask;
}

std::size_t differing(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < a.size(); i += 4) count += !std::equal(a.begin() + i, a.begin() + i + 3, b.begin() + i);
    return count;
}

struct Path {
    Path(const char* name_, std::function<void()> draw_, int every_ = 1)
        : name(name_), draw(std::move(draw_)), every(every_) {}
    const char* name;
    std::function<void()> draw;
    int every;  // timed on the frame numbers it divides
    Samples times;
};

void drawFrame(const Path& path) {
    clearFrame();
    path.draw();
    glFinish();
}

// One path's frames alone, kept out of line so that callgrind can count the
// instructions under it (--toggle-collect='*countedFrames*'); run with
// LP_NUM_THREADS=0 the rasterising happens inside it too.
[[gnu::noinline]] void countedFrames(const Path& path, int frames) {
    for (int f = 0; f < frames; ++f) drawFrame(path);
}

int benchDraw(int frames, int rounds, int only) {
    const Context context;
    setUpView();
    WatchTargets targets;
    std::size_t models = 0;
    {
        const QuietConsole quiet;
        loadModelLibrary();
        targets.watch.start(ActiveLayout::Clock::now());
    }
    for (const ModelListEntry* e = modelList.head.get(); e != nullptr; e = e->next.get()) ++models;
    const FileLayout* layout = targets.watch.fileLayout();
    if (layout == nullptr) {
        std::fprintf(stderr, "no data/scene.txt in the current folder\n");
        return 1;
    }
    // The names as the file writes them, for drawing by name: every line was
    // placed, so they come in the same order as the resolved placements.
    std::ifstream in(layout->path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const scenefile::Parsed parsed = scenefile::parse(text.str(), layout->path);
    std::vector<std::string> names;
    for (const scenefile::Placement& p : parsed.scene.placements) names.push_back(p.model);
    if (names.size() != layout->placements.size()) {
        std::fprintf(stderr, "%zu lines but %zu placements: every model must be in data/\n", names.size(),
                     layout->placements.size());
        return 1;
    }

    const std::vector<ModelBatch> batches = batchesByModel(*layout);
    std::vector<Path> paths = {
        {"file layout (a)", [&] { drawPlacements(*layout); }},
        {"direct list calls (b)", [&] { drawListsDirectly(*layout); }},
        {"by name (c)", [&] { drawByName(*layout, names); }, 10},  // slow: one frame in ten
        {"(b) + model state", [&] { drawWithExtras(*layout, Extra::ModelState); }},
        {"  + bind texture", [&] { drawWithExtras(*layout, Extra::Texture); }},
        {"  + push/pop lighting", [&] { drawWithExtras(*layout, Extra::PushAttrib); }},
        {"  + material (= a)", [&] { drawWithExtras(*layout, Extra::Material); }},
        {"(a), lean model state", [&] { drawLeanModelState(*layout); }},
        {"(a), grouped by model", [&] { drawGroupedByModel(batches); }},
    };
    constexpr std::size_t kLastStep = 6, kLean = 7, kGrouped = 8;

    // The first draw of each model records its display lists.
    clearFrame();
    drawPlacements(*layout);
    if (only >= 0 && only < static_cast<int>(paths.size())) {
        drawFrame(paths[static_cast<std::size_t>(only)]);  // whatever is built on a path's first frame
        countedFrames(paths[static_cast<std::size_t>(only)], frames);
        std::printf("layout draw: %d frames of %s\n", frames, paths[static_cast<std::size_t>(only)].name);
        return 0;
    }
    std::vector<std::vector<unsigned char>> pictures;
    for (Path& path : paths) {
        clearFrame();
        path.draw();
        pictures.push_back(readFrame());
    }

    // The paths take turns frame by frame, so that a busy spell on the
    // machine falls on all of them alike.
    for (int r = 0; r < rounds; ++r) {
        for (int f = 0; f < frames; ++f) {
            for (Path& path : paths) {
                if (f % path.every != 0) continue;
                glFinish();
                const Stopwatch watch;
                drawFrame(path);
                path.times.add(watch);
            }
        }
    }

    std::printf("layout draw: %zu placements over %zu models, %dx%d, %s, %d rounds of %d frames, median per frame "
                "(min-max)\n",
                layout->placements.size(), models, Context::kWidth, Context::kHeight,
                reinterpret_cast<const char*>(glGetString(GL_RENDERER)), rounds, frames);
    for (const Path& path : paths) printRow(path.name, path.times, 1e3, "ms");
    const auto ratio = [&](std::size_t a, std::size_t b, bool cpu) {
        return median(cpu ? paths[a].times.cpu : paths[a].times.wall) /
               median(cpu ? paths[b].times.cpu : paths[b].times.wall);
    };
    std::printf("  ratio (a)/(b): wall %.2f, cpu %.2f\n", ratio(0, 1, false), ratio(0, 1, true));
    std::printf("  ratio (c)/(a): wall %.2f, cpu %.2f\n", ratio(2, 0, false), ratio(2, 0, true));
    // (a) and (c) draw through the same model code; (b) leaves out the
    // materials, so only where it draws may agree.
    std::size_t coverage = 0, coverageApart = 0;
    const std::vector<bool> a = covered(pictures[0]), b = covered(pictures[1]);
    for (std::size_t i = 0; i < a.size(); ++i) {
        coverage += a[i];
        coverageApart += a[i] != b[i];
    }
    std::printf("  ratio lean model state / (a): wall %.2f, cpu %.2f; grouped by model / (a): wall %.2f, cpu %.2f\n",
                ratio(kLean, 0, false), ratio(kLean, 0, true), ratio(kGrouped, 0, false), ratio(kGrouped, 0, true));
    std::printf("  pixels drawn by (a): %zu; (a) and (b) cover them differently in %zu; pixels differing from (a): "
                "(c) %zu, last step %zu, lean %zu, grouped %zu\n",
                coverage, coverageApart, differing(pictures[0], pictures[2]), differing(pictures[0], pictures[kLastStep]),
                differing(pictures[0], pictures[kLean]), differing(pictures[0], pictures[kGrouped]));
    return 0;
}

int usage() {
    std::fprintf(stderr,
                 "usage: layout_bench --write-models FOLDER COUNT\n"
                 "       layout_bench --write-scene FILE LINES FOLDER\n"
                 "       layout_bench start [--repeat N] WITH WITHOUT\n"
                 "       layout_bench look [--repeat N] [--frame-ms T]\n"
                 "       layout_bench draw [--frames N] [--rounds N] [--only PATH]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 3 && args[0] == "--write-models") return writeModels(args[1], std::atoi(args[2].c_str()));
    if (args.size() == 4 && args[0] == "--write-scene") return writeScene(args[1], std::atoi(args[2].c_str()), args[3]);
    if (args.empty()) return usage();
    int repeat = 11, frames = 10, rounds = 5, only = -1;
    double frameMs = 10.0;
    std::vector<std::string> rest;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const bool value = i + 1 < args.size();
        if (args[i] == "--repeat" && value) {
            repeat = std::max(1, std::atoi(args[++i].c_str()));
        } else if (args[i] == "--frames" && value) {
            frames = std::max(1, std::atoi(args[++i].c_str()));
        } else if (args[i] == "--rounds" && value) {
            rounds = std::max(1, std::atoi(args[++i].c_str()));
        } else if (args[i] == "--only" && value) {
            only = std::atoi(args[++i].c_str());
        } else if (args[i] == "--frame-ms" && value) {
            frameMs = std::max(0.001, std::atof(args[++i].c_str()));
        } else {
            rest.push_back(args[i]);
        }
    }
    if (args[0] == "start" && rest.size() == 2) return benchStart(repeat, rest[0], rest[1]);
    if (args[0] == "look" && rest.empty()) return benchLook(repeat, frameMs);
    if (args[0] == "draw" && rest.empty()) return benchDraw(frames, rounds, only);
    return usage();
}
