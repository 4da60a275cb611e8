// What drawing a model opened by path costs on Mesa's software renderer, in
// a headless OSMesa context of the window's default size: the classic
// reading (its display lists recorded from immediate-mode calls, then
// replayed) against the modern one's vertex-array batches, drawn from the
// arrays every frame or recorded into display lists once. For each: the
// load, the first picture (recording included) and the median of later
// frames, each frame finished (glFinish).
//
//   bench/batch_bench MODEL.3ds [--frames N]
#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/osmesa_context.h"
#include "model/model_types.h"
#include "render/batch_draw.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point begin) {
    return std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
}

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// The opened scene's state: depth, one point light, the model in view.
void setUpView(const Model3DS& model) {
    glViewport(0, 0, kWidth, kHeight);
    glClearColor(0.2f, 0.2f, 1.0f, 0.0f);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_TEXTURE_2D);
    const float cx = (model.minX + model.maxX) / 2, cy = (model.minY + model.maxY) / 2,
                cz = (model.minZ + model.maxZ) / 2;
    const float size = std::max({model.maxX - model.minX, model.maxY - model.minY, model.maxZ - model.minZ, 1e-3f});
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, double(kWidth) / kHeight, size * 0.05, size * 10.0);
    gluLookAt(cx + size, cy - size * 1.5, cz + size * 0.8, cx, cy, cz, 0, 0, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const GLfloat light[4] = {cx + size, cy - size, cz + size * 2, 1.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, light);
}

template <typename Draw>
double frame(Draw draw) {
    const auto begin = Clock::now();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    draw();
    glFinish();
    return msSince(begin);
}

template <typename Draw>
double medianFrame(int frames, Draw draw) {
    std::vector<double> times;
    for (int f = 0; f < frames; ++f) times.push_back(frame(draw));
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

std::unique_ptr<Model3DS> load(const char* path, bool modern, double& ms) {
    ModelLoadOptions options;
    options.modernMaps = true;
    options.modernMeshes = modern;
    const auto begin = Clock::now();
    auto model = std::make_unique<Model3DS>(path, 1.0f, options);
    ms = msSince(begin);
    return model;
}

void row(const char* way, double loadMs, double recordMs, double firstMs, double laterMs) {
    std::printf("%-34s load %7.0f ms  record %6.0f ms  first picture %6.0f ms (load to picture %6.0f)  later frames %6.1f ms\n",
                way, loadMs, recordMs, firstMs, loadMs + firstMs, laterMs);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: batch_bench MODEL.3ds [--frames N]\n");
        return 2;
    }
    int frames = 15;
    for (int i = 2; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--frames") == 0) frames = std::max(1, std::atoi(argv[++i]));
    }
    OsMesaContext context(kWidth, kHeight);
    const char* path = argv[1];
    std::printf("%s, %d x %d, %d later frames; %s\n", path, kWidth, kHeight, frames,
                reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    std::fflush(stdout);

    {
        double loadMs = 0;
        auto model = load(path, false, loadMs);
        setUpView(*model);
        const auto begin = Clock::now();
        model->recordLists();
        glFinish();
        const double recordMs = msSince(begin);
        const double first = frame([&] { model->draw(0, false); });
        row("classic: immediate calls in lists", loadMs, recordMs, recordMs + first,
            medianFrame(frames, [&] { model->draw(0, false); }));
        model->releaseGlNames();
    }
    {
        double loadMs = 0;
        auto model = load(path, true, loadMs);
        setUpView(*model);
        const double first = frame([&] { model->draw(0, false); });
        const double later = medianFrame(frames, [&] { model->draw(0, false); });
        row("modern: arrays every frame", loadMs, 0, first, later);
        const auto begin = Clock::now();
        render::recordBatchLists(*model, model->meshes.size());
        glFinish();
        const double recordMs = msSince(begin);
        const double firstListed = frame([&] { model->draw(0, false); });
        row("modern: arrays recorded in lists", loadMs, recordMs, recordMs + firstListed,
            medianFrame(frames, [&] { model->draw(0, false); }));
        model->releaseGlNames();
    }
    return 0;
}
