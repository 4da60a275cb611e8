// Frame benchmark: the demo scene's frame in a real GLUT window, drawn three
// ways in one process and run: replaying the loader's display lists (the
// viewer's path), the same loaded geometry sent with vertex arrays
// (glDrawElements), and an empty frame (clear and swap). With --look, a
// fourth way: the display lists with the idle step's look at the scene file
// before each frame (ActiveLayout::look, on a watch of its own, so that the
// frame stays the built-in one). With --solid, a fifth: the display lists
// with what a solid world adds to each idle cycle and frame (the walker's
// step and the car's ground, on the demo's layout from scene-example.txt).
// With --panels, two more: the display lists with the help panel (F1) shown,
// and with the status line (F2) shown. --size W H sets the window's size
// (640 x 480 by default; the X screen must be at least as large).
//
//   cd build-bench && bench/frame_bench [--frames N] [--rounds N] [--look] [--solid] [--panels] [--size W H]
//
// Run from the folder that holds data/; under Xvfb with
// LIBGL_ALWAYS_SOFTWARE=1 for Mesa's software renderer.
#include <GL/freeglut.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fstream>
#include <iterator>

#include "app/edge/frame.h"
#include "app/edge/help_panel.h"
#include "app/edge/status_line.h"
#include "app/edge/window.h"
#include "app/layout/active_layout.h"
#include "app/layout/scene_file_reader.h"
#include "app/library/model_library.h"
#include "app/walk/camera.h"
#include "app/walk/solid_world.h"
#include "app/walk/vehicle.h"
#include "app/walk/walker.h"
#include "render/material_state.h"

namespace {

enum class Path { Lists, Arrays, Empty, ListsLook, ListsSolid, ListsHelp, ListsStatus };
Path path = Path::Lists;

// Whether a group can go to glDrawElements as it stands: every vertex number
// has a position and a normal, and texture coordinates when textured. The
// display-list path skips broken triangles one by one; the array path leaves
// such a group out whole and counts it, and the count is printed, since the
// two paths then no longer draw the same work. The demo scene has none.
bool drawable(const MeshObject& mesh, const std::vector<std::uint16_t>& list, bool textured) {
    std::size_t usable = std::min(mesh.vertices.size(), mesh.normals.size()) / 3;
    if (textured) usable = std::min(usable, mesh.texCoords.size() / 2);
    return std::all_of(list.begin(), list.end(), [&](std::uint16_t i) { return i < usable; }) && list.size() % 3 == 0;
}

std::size_t skippedGroups = 0;

// Model3DS::draw and MeshObject::draw with the geometry sent as vertex arrays
// on every frame instead of replayed from display lists.
void drawWithArrays(Model3DS& model) {
    GLboolean genS = GL_FALSE;
    GLboolean genT = GL_FALSE;
    glGetBooleanv(GL_TEXTURE_GEN_S, &genS);
    glGetBooleanv(GL_TEXTURE_GEN_T, &genT);
    glShadeModel(GL_SMOOTH);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glPushMatrix();
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    for (MeshObject& mesh : model.meshes) {
        glVertexPointer(3, GL_FLOAT, 0, mesh.vertices.data());
        glNormalPointer(GL_FLOAT, 0, mesh.normals.data());
        glTexCoordPointer(2, GL_FLOAT, 0, mesh.texCoords.data());
        for (const auto& [materialName, list] : mesh.faceGroups) {
            const Material& material = model.materials[materialName];
            glBindTexture(GL_TEXTURE_2D, material.textured ? material.texture : 0);
            glPushAttrib(GL_LIGHTING_BIT);
            render::applyMaterial(material);  // as the mesh drawing sets it
            if (drawable(mesh, list, material.textured)) {
                if (material.textured) glEnableClientState(GL_TEXTURE_COORD_ARRAY);
                glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(list.size()), GL_UNSIGNED_SHORT, list.data());
                if (material.textured) glDisableClientState(GL_TEXTURE_COORD_ARRAY);
            } else {
                ++skippedGroups;
            }
            glPopAttrib();
        }
    }
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glPopMatrix();
    if (genS) glEnable(GL_TEXTURE_GEN_S);
    if (genT) glEnable(GL_TEXTURE_GEN_T);
}

// Looks at data/scene.txt as the viewer's idle step does, on state of its own.
CameraState watchCamera;
WalkArea watchWalkArea;
VehicleState watchVehicle;
ActiveLayout watch({watchCamera, watchWalkArea, watchVehicle});

// With --solid: the demo's layout (data/scene-example.txt) as a solid world,
// and what the frame and idle step do with one besides the drawing: the
// walker's cycle (a held drag circling the site) and the car's ground.
std::unique_ptr<SolidWorld> solidWorld;
CameraState solidCamera;
const SolidBody solidBody;

void buildSolidWorld() {
    std::ifstream file("data/scene-example.txt", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const ModelIndex models(modelList);
    const scenefile::Parsed parsed = scenefile::parse(text, "data/scene-example.txt");
    SolidModelCache cache;
    std::vector<SolidPlacement> placements;
    for (const scenefile::Placement& p : parsed.scene.placements)
        if (Model3DS* model = models.find(p.model)) placements.push_back({cache.get(*model), p.x, p.y, p.z, p.turn});
    solidWorld = std::make_unique<SolidWorld>(placements);
    solidCamera.eyeX = 10.0;
    solidCamera.eyeZ = 10.0;
    solidCamera.yawRate = 0.01;
    standOnGround(solidCamera, *solidWorld);
    std::printf("solid world: %zu placements\n", solidWorld->placementCount());
}

double carGround = 0.0;

// The panels as the path asks: shown for its frames, off for every other.
void showPanels(Path p) {
    if (helpPanelShown() != (p == Path::ListsHelp)) toggleHelpPanel();
    if (statusLineShown() != (p == Path::ListsStatus)) toggleStatusLine();
}

bool listsPath(Path p) {
    return p == Path::Lists || p == Path::ListsLook || p == Path::ListsSolid || p == Path::ListsHelp ||
           p == Path::ListsStatus;
}

void frame() {
    if (path == Path::ListsLook) watch.look(ActiveLayout::Clock::now());
    if (path == Path::ListsSolid) {
        WalkArea area;
        area.walkRadius = 150.0;
        solidCamera.forwardSpeed = 0.5;
        advanceWalker(solidCamera, area, *solidWorld, solidBody);
        carGround += solidWorld->groundBelow(vehicle.x - 2.0, vehicle.z, 1e9).value_or(0.0);
    }
    if (path == Path::Empty) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glutSwapBuffers();
    } else {
        displayScene();
    }
}

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);  // all threads, the renderer's included
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

struct Times {
    std::vector<double> wall, cpu;  // per frame, one entry per round
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The frame as read back: differences between the paths show up here.
std::vector<unsigned char> framePixels() {
    std::vector<unsigned char> pixels(static_cast<std::size_t>(windowWidth) * windowHeight * 4);
    glReadBuffer(GL_FRONT);
    glReadPixels(0, 0, windowWidth, windowHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

bool shown = false;
void exposed() { shown = true; }

}  // namespace

// Reached from the viewer's frame for each model it places.
void benchDrawModelByName(const std::string& name, int texture) {
    if (listsPath(path) || texture != -1) {
        drawModelByName(name, texture);
        return;
    }
    if (Model3DS* model = findModel(name)) drawWithArrays(*model);
}

int main(int argc, char** argv) {
    int frames = 100;
    int rounds = 5;
    bool look = false;
    bool solid = false;
    bool panels = false;
    glutInit(&argc, argv);
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--frames" && i + 1 < argc) frames = std::max(1, std::atoi(argv[++i]));
        if (arg == "--rounds" && i + 1 < argc) rounds = std::max(1, std::atoi(argv[++i]));
        if (arg == "--look") look = true;
        if (arg == "--solid") solid = true;
        if (arg == "--panels") panels = true;
        if (arg == "--size" && i + 2 < argc) {
            windowWidth = std::max(1, std::atoi(argv[++i]));
            windowHeight = std::max(1, std::atoi(argv[++i]));
        }
    }

    // The viewer's window and fixed state (app/edge/main.cpp).
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(windowWidth, windowHeight);
    glutInitWindowPosition(0, 0);
    glutCreateWindow("Dolmira frame benchmark");
    setUpFixedState();

    loadModelLibrary();
    initCamera();
    if (look) watch.start(ActiveLayout::Clock::now());
    if (solid) buildSolidWorld();
    reshapeWindow(windowWidth, windowHeight);
    glutDisplayFunc(exposed);
    while (!shown) glutMainLoopEvent();

    // The first draw of each model records its display lists.
    const VehicleState start = vehicle;
    path = Path::Lists;
    frame();

    // One frame of each path from the same car position, read back.
    std::vector<unsigned char> pictures[2];
    for (Path p : {Path::Lists, Path::Arrays}) {
        path = p;
        vehicle = start;
        frame();
        pictures[p == Path::Lists ? 0 : 1] = framePixels();
    }
    std::size_t differing = 0;
    for (std::size_t i = 0; i < pictures[0].size(); i += 4) {
        differing += !std::equal(pictures[0].begin() + i, pictures[0].begin() + i + 3, pictures[1].begin() + i);
    }

    std::vector<Path> paths = {Path::Lists, Path::Arrays, Path::Empty};
    if (look) paths.push_back(Path::ListsLook);
    if (solid) paths.push_back(Path::ListsSolid);
    if (panels) {
        paths.push_back(Path::ListsHelp);
        paths.push_back(Path::ListsStatus);
    }
    const int pathCount = static_cast<int>(paths.size());
    Times times[7];
    for (int r = 0; r < rounds; ++r) {
        for (int k = 0; k < pathCount; ++k) {
            path = paths[std::size_t(k)];
            showPanels(path);
            vehicle = start;  // every path draws the same frames
            glFinish();
            const auto wall = std::chrono::steady_clock::now();
            const double cpu = cpuSeconds();
            for (int f = 0; f < frames; ++f) frame();
            glFinish();
            times[k].wall.push_back(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count() / frames);
            times[k].cpu.push_back((cpuSeconds() - cpu) / frames);
        }
    }

    const char* names[] = {"display lists", "vertex arrays", "empty frame", "lists + look",
                           "lists + solid", "lists + help",  "lists + status"};
    std::printf("frame: %dx%d, %s, %d rounds of %d frames per path, per-frame medians (min-max)\n", windowWidth,
                windowHeight, reinterpret_cast<const char*>(glGetString(GL_RENDERER)), rounds, frames);
    for (int k = 0; k < pathCount; ++k) {
        const auto [wmin, wmax] = std::minmax_element(times[k].wall.begin(), times[k].wall.end());
        const auto [cmin, cmax] = std::minmax_element(times[k].cpu.begin(), times[k].cpu.end());
        std::printf("  %-13s wall %7.2f ms (%.2f-%.2f) | cpu %7.2f ms (%.2f-%.2f)\n", names[static_cast<int>(paths[std::size_t(k)])],
                    median(times[k].wall) * 1e3, *wmin * 1e3, *wmax * 1e3, median(times[k].cpu) * 1e3, *cmin * 1e3,
                    *cmax * 1e3);
    }
    std::printf("  ratio lists / arrays: wall %.2f, cpu %.2f\n", median(times[0].wall) / median(times[1].wall),
                median(times[0].cpu) / median(times[1].cpu));
    if (solid) {
        const Times& t = times[std::find(paths.begin(), paths.end(), Path::ListsSolid) - paths.begin()];
        std::printf("  ratio lists + solid / lists: wall %.3f, cpu %.3f; per frame: wall %+.3f ms, cpu %+.3f ms "
                    "(eye at %.1f, %.1f, feet %.2f)\n",
                    median(t.wall) / median(times[0].wall), median(t.cpu) / median(times[0].cpu),
                    (median(t.wall) - median(times[0].wall)) * 1e3, (median(t.cpu) - median(times[0].cpu)) * 1e3,
                    solidCamera.eyeX, solidCamera.eyeZ, solidCamera.feetHeight);
    }
    if (look) {
        std::printf("  ratio lists + look / lists: wall %.3f, cpu %.3f; per frame: wall %+.3f ms, cpu %+.3f ms\n",
                    median(times[3].wall) / median(times[0].wall), median(times[3].cpu) / median(times[0].cpu),
                    (median(times[3].wall) - median(times[0].wall)) * 1e3,
                    (median(times[3].cpu) - median(times[0].cpu)) * 1e3);
    }
    for (int k = 0; k < pathCount; ++k) {
        const Path p = paths[std::size_t(k)];
        if (p != Path::ListsHelp && p != Path::ListsStatus) continue;
        std::printf("  ratio %s / lists: wall %.3f, cpu %.3f; per frame: wall %+.3f ms, cpu %+.3f ms\n",
                    names[static_cast<int>(p)], median(times[k].wall) / median(times[0].wall),
                    median(times[k].cpu) / median(times[0].cpu),
                    (median(times[k].wall) - median(times[0].wall)) * 1e3,
                    (median(times[k].cpu) - median(times[0].cpu)) * 1e3);
    }
    std::printf("  pixels differing between the two paths: %zu of %d; groups not drawable as arrays: %zu\n",
                differing, windowWidth * windowHeight, skippedGroups);
    return 0;
}
