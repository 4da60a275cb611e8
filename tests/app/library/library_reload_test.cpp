// Models loaded, reloaded and removed while the viewer runs, in a real GL
// context: the first frame after a change shows the new version, a version
// that fails leaves the old one, the old lists and textures are deleted, the
// layout's placements follow, and the watch over a real data/ folder acts
// on what it sees there.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/layout/active_layout.h"
#include "app/library/model_folder_watch.h"
#include "app/library/model_library.h"
#include "platform/paths.h"
#include "tests/model/model_fixture.h"
#include "tests/support/gl_context.h"
#include "tests/support/temp_dir.h"
#include "tools/writers/image_writer.h"

namespace {

using namespace std::chrono_literals;

struct Rgb {
    std::uint8_t r, g, b;
};
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kGreen{0, 255, 0};

// A square over the whole view (file axes: y is the model's -z), in one
// material of `colour`, textured with `map` when given.
Bytes square(Rgb colour, const std::string& map = "") {
    return modelFile([&](ByteWriter& w) {
        material(w, "paint", [&](ByteWriter& m) {
            chunk(m, ChunkId::DiffuseColour, [&](ByteWriter& c) { writers::colourBytes(c, colour.r, colour.g, colour.b); });
            if (!map.empty()) {
                chunk(m, ChunkId::TextureMap, [&](ByteWriter& t) { writers::nameChunk(t, ChunkId::MapFileName, map); });
            }
        });
        writers::objectChunk(w, {"square", {-1, 0, -1, 1, 0, -1, 1, 0, 1, -1, 0, 1}, {0, 1, 2, 0, 2, 3},
                                 {{"paint", {0, 1}}}, {0, 0, 1, 0, 1, 1, 0, 1}});
    });
}

Bytes picture(Rgb colour) {
    writers::Picture p(4, 4, 3);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) p.set(x, y, colour.r, colour.g, colour.b);
    return writers::bmpFile(p);
}

class LibraryReload : public ::testing::Test {
protected:
    void SetUp() override {
        modelList.head.reset();
        std::filesystem::create_directories(dir.path() / "data");
    }
    void TearDown() override { modelList.head.reset(); }

    void write(const std::string& name, const Bytes& bytes) const { dir.write("data/" + name, bytes); }

    template <typename Step>
    std::vector<std::string> printed(Step step) {
        testing::internal::CaptureStdout();
        step();
        return splitLines(testing::internal::GetCapturedStdout());
    }

    // One frame of the model, unlit, as the frame draws it; the colour at
    // the middle.
    Rgb frame(const std::string& name) {
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_LIGHTING);
        glEnable(GL_TEXTURE_2D);
        drawModelByName(name, -1);
        glFinish();
        const auto p = gl.pixel(32, 32);
        return {p[0], p[1], p[2]};
    }

    static bool isRed(Rgb c) { return c.r > 100 && c.g < 30 && c.b < 30; }
    static bool isGreen(Rgb c) { return c.g > 100 && c.r < 30 && c.b < 30; }
    static bool isBackground(Rgb c) { return c.b > 200 && c.r < 30 && c.g < 30; }

    // Display lists and textures that exist among the first `names` numbers.
    static std::pair<int, int> glNames(GLuint names = 4096) {
        int lists = 0, textures = 0;
        for (GLuint n = 1; n <= names; ++n) {
            lists += glIsList(n) == GL_TRUE;
            textures += glIsTexture(n) == GL_TRUE;
        }
        return {lists, textures};
    }

    // Loads the library of data/ and starts a layout watch on `scene`,
    // written as data/scene.txt.
    ActiveLayout& startLayout(const std::string& scene) {
        dir.write("data/scene.txt", Bytes(scene.begin(), scene.end()));
        printed([&] {
            loadModelLibrary();
            layout.start(ActiveLayout::Clock::now());
        });
        return layout;
    }

    TempDir dir;
    ScopedCurrentDirectory here{dir.path()};
    HeadlessGL gl;
    CameraState eye;
    WalkArea walk;
    VehicleState car;
    ActiveLayout layout{{eye, walk, car}};
};

TEST_F(LibraryReload, TheFirstFrameAfterAReloadShowsTheNewVersionInTheSameModel) {
    write("m.3ds", square(kRed));
    printed([] { loadModelLibrary(); });
    Model3DS* before = findModel("m");
    ASSERT_NE(before, nullptr);
    frame("m.3ds");  // records the lists, shows nothing
    EXPECT_TRUE(isRed(frame("m.3ds")));

    write("m.3ds", square(kGreen));
    const auto lines = printed([] { EXPECT_TRUE(reloadModel("m.3ds")); });
    EXPECT_EQ(lines, (std::vector<std::string>{"[3DS] Model 'data" + std::string(1, platform::pathSeparator()) +
                                                   "m.3ds' loaded",
                                               "[3DS] Model 'm.3ds' stored"}));
    EXPECT_EQ(findModel("m"), before);  // the same object, for every holder of a pointer
    EXPECT_TRUE(isGreen(frame("m.3ds")));
    for (const MeshObject& mesh : before->meshes) EXPECT_EQ(mesh.owner, before);
}

TEST_F(LibraryReload, AVersionThatFailsLeavesTheOldOneDrawn) {
    write("m.3ds", square(kRed));
    printed([] { loadModelLibrary(); });
    frame("m.3ds");
    const auto namesBefore = glNames();
    const std::string path = "data" + std::string(1, platform::pathSeparator()) + "m.3ds";
    struct Row {
        const char* what;
        Bytes bytes;
        std::string line;
    };
    const std::vector<Row> rows = {
        {"junk", {'X', 'X', 'j', 'u', 'n', 'k'}, "[3DS] ERROR: Model '" + path + "' is not a valid 3DS file"},
        {"empty", {}, "[3DS] ERROR: Model '" + path + "' is empty"},
    };
    for (const Row& row : rows) {
        write("m.3ds", row.bytes);
        const auto lines = printed([] { EXPECT_FALSE(reloadModel("m.3ds")); });
        EXPECT_EQ(lines, std::vector<std::string>{row.line}) << row.what;
        EXPECT_TRUE(isRed(frame("m.3ds"))) << row.what;
        EXPECT_EQ(glNames(), namesBefore) << row.what;
    }
    EXPECT_FALSE(reloadModel("other.3ds"));  // no such entry
}

TEST_F(LibraryReload, ARepaintedMapShowsAfterItsModelsReload) {
    write("m.3ds", square({255, 255, 255}, "Paint.BMP"));
    write("other.3ds", square(kRed));
    write("paint.bmp", picture(kRed));
    printed([] { loadModelLibrary(); });
    EXPECT_EQ(modelsNamingMap("PAINT.bmp"), std::vector<std::string>{"m.3ds"});
    EXPECT_EQ(modelsNamingMap("other.bmp"), std::vector<std::string>{});
    frame("m.3ds");
    EXPECT_TRUE(isRed(frame("m.3ds")));
    write("paint.bmp", picture(kGreen));
    printed([] { EXPECT_TRUE(reloadModel("m.3ds")); });
    EXPECT_TRUE(isGreen(frame("m.3ds")));
}

// The lists and textures of every replaced version are deleted: as many
// exist after 200 reloads as after the first.
TEST_F(LibraryReload, ReloadsLeaveTheNumberOfListsAndTexturesFlat) {
    write("m.3ds", square({255, 255, 255}, "paint.bmp"));
    write("paint.bmp", picture(kRed));
    printed([] { loadModelLibrary(); });
    frame("m.3ds");
    const auto first = glNames();
    EXPECT_EQ(first, std::make_pair(2, 1));  // the material's list, the face group's, the map
    printed([&] {
        for (int i = 0; i < 200; ++i) {
            write("paint.bmp", picture(i % 2 == 0 ? kGreen : kRed));
            ASSERT_TRUE(reloadModel("m.3ds"));
            frame("m.3ds");
        }
    });
    EXPECT_EQ(glNames(), first);
    EXPECT_TRUE(isRed(frame("m.3ds")));
}

TEST_F(LibraryReload, ARemovedModelGoesWithItsNamesAndANewOneShowsInItsFirstFrame) {
    write("m.3ds", square(kRed, "paint.bmp"));
    write("paint.bmp", picture(kRed));
    printed([] { loadModelLibrary(); });
    frame("m.3ds");
    EXPECT_TRUE(removeModel("m.3ds"));
    EXPECT_FALSE(removeModel("m.3ds"));
    EXPECT_EQ(findModel("m"), nullptr);
    EXPECT_EQ(glNames(), std::make_pair(0, 0));
    EXPECT_TRUE(isBackground(frame("m.3ds")));

    write("n.3ds", square(kGreen));
    const auto lines = printed([] { EXPECT_NE(loadNewModel("n.3ds"), nullptr); });
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "[3DS] Model 'n.3ds' stored");
    EXPECT_TRUE(isGreen(frame("n.3ds")));  // no frame recording it first
}

// The layout's placements follow the library: found again after each change,
// never pointing to a model that is gone.
TEST_F(LibraryReload, TheLayoutFindsItsModelsAgainAfterAChange) {
    write("a.3ds", square(kRed));
    ActiveLayout& watch = startLayout("place a 0 0 0\nplace B 1 0 0\nplace a.3ds 2 0 0\ncar b 0 0 0 1\n");
    ASSERT_NE(watch.fileLayout(), nullptr);
    Model3DS* a = findModel("a.3ds");
    const auto placed = [&] {
        std::vector<Model3DS*> models;
        for (const PlacedModel& p : watch.fileLayout()->placements) models.push_back(p.model);
        return models;
    };
    EXPECT_EQ(placed(), (std::vector<Model3DS*>{a, a}));
    EXPECT_EQ(watch.fileLayout()->car, nullptr);

    write("b.3ds", square(kGreen));
    const std::string scenePath = "data" + std::string(1, platform::pathSeparator()) + "scene.txt";
    auto lines = printed([&] {
        loadNewModel("b.3ds");
        watch.modelsChanged({"b.3ds"});
    });
    Model3DS* b = findModel("b");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2], "[SCENE] Layout '" + scenePath + "': model 'B.3ds' now in data");
    EXPECT_EQ(placed(), (std::vector<Model3DS*>{a, b, a}));
    EXPECT_EQ(watch.fileLayout()->car, b);

    lines = printed([&] {
        removeModel("a.3ds");
        watch.modelsChanged({"a.3ds"});
    });
    EXPECT_EQ(lines, std::vector<std::string>{});
    EXPECT_EQ(placed(), (std::vector<Model3DS*>{b}));

    lines = printed([&] {
        write("b.3ds", square(kRed));
        reloadModel("b.3ds");
        watch.modelsChanged({"b.3ds"});
    });
    EXPECT_EQ(placed(), (std::vector<Model3DS*>{b}));  // a reload keeps the object
    EXPECT_EQ(lines.size(), 2u);
}

// A floor (a square over x, z in -1..1) at world height `height`; file
// axes: the model's y up is the file's z.
Bytes floorAt(float height) {
    return modelFile([&](ByteWriter& w) {
        material(w, "paint", [&](ByteWriter& m) {
            chunk(m, ChunkId::DiffuseColour, [&](ByteWriter& c) { writers::colourBytes(c, 200, 200, 200); });
        });
        writers::objectChunk(w, {"floor", {-1, -1, height, 1, -1, height, 1, 1, height, -1, 1, height}, {0, 1, 2, 0, 2, 3},
                                 {{"paint", {0, 1}}}, {}});
    });
}

// With `solid`, the ground is the placed models' shape as now loaded: a
// reloaded model's new shape, a removed model's none, a returning model's
// again; never a form kept from before.
TEST_F(LibraryReload, TheSolidGroundFollowsReloadedAndRemovedModels) {
    write("floor.3ds", floorAt(0.5f));
    ActiveLayout& watch = startLayout("place floor 0 0 0\nplace floor 10 0 0\nsolid\n");
    const auto groundAt = [&](double x) -> std::optional<double> {
        if (watch.solidWorld() == nullptr) return std::nullopt;
        return watch.solidWorld()->groundBelow(x, 0.0, 100.0);
    };
    ASSERT_EQ(groundAt(0.0), 0.5);
    EXPECT_EQ(groundAt(10.0), 0.5);

    printed([&] {
        write("floor.3ds", floorAt(2.0f));
        reloadModel("floor.3ds");
        watch.modelsChanged({"floor.3ds"});
    });
    EXPECT_EQ(groundAt(0.0), 2.0);
    EXPECT_EQ(groundAt(10.0), 2.0);

    printed([&] {
        removeModel("floor.3ds");
        watch.modelsChanged({"floor.3ds"});
    });
    EXPECT_EQ(groundAt(0.0), std::nullopt);

    printed([&] {
        write("floor.3ds", floorAt(1.0f));
        loadNewModel("floor.3ds");
        watch.modelsChanged({"floor.3ds"});
    });
    EXPECT_EQ(groundAt(0.0), 1.0);
    EXPECT_EQ(groundAt(10.0), 1.0);
}

// The watch over a real folder, its clock moved by the test: a look begins
// once a second and runs over several steps; its changes reach the library
// and the one callback.
TEST_F(LibraryReload, TheWatchActsOnTheFolder) {
    write("m.3ds", square(kRed));
    for (int i = 0; i < 300; ++i) write("other" + std::to_string(i) + ".txt", {});
    std::vector<std::vector<std::string>> told;
    ModelFolderWatch watch([&](const std::vector<std::string>& files) { told.push_back(files); });
    const auto start = ModelFolderWatch::Clock::now();
    printed([&] {
        loadModelLibrary();
        watch.start(start);
    });
    auto t = start;
    // Nothing changed: no line, no call.
    const auto quiet = printed([&] {
        for (int i = 0; i < 20; ++i) watch.step(t += 100ms);
    });
    EXPECT_EQ(quiet, std::vector<std::string>{});
    EXPECT_TRUE(told.empty());

    const std::string sep(1, platform::pathSeparator());
    struct Row {
        const char* what;
        std::function<void()> change;
        std::vector<std::string> lines;
        std::vector<std::string> files;
    };
    const std::vector<Row> rows = {
        {"added", [&] { write("n.3ds", square(kGreen)); },
         {"[3DS] Model 'data" + sep + "n.3ds' loaded", "[3DS] Model 'n.3ds' stored"}, {"n.3ds"}},
        {"replaced",
         [&] {
             // The same size: the new modification time alone tells.
             const auto path = dir.path() / "data" / "m.3ds";
             const auto time = std::filesystem::last_write_time(path);
             write("m.3ds", square(kGreen));
             std::filesystem::last_write_time(path, time + 1s);
         },
         {"[3DS] Model 'data" + sep + "m.3ds' changed", "[3DS] Model 'data" + sep + "m.3ds' loaded",
          "[3DS] Model 'm.3ds' stored"},
         {"m.3ds"}},
        {"removed", [&] { std::filesystem::remove(dir.path() / "data" / "n.3ds"); },
         {"[3DS] Model 'data" + sep + "n.3ds' removed"}, {"n.3ds"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        told.clear();
        row.change();
        std::vector<std::string> lines;
        int steps = 0;
        lines = printed([&] {
            for (; steps < 200 && told.empty(); ++steps) watch.step(t += 50ms);
        });
        EXPECT_EQ(lines, row.lines);
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0], row.files);
    }
    EXPECT_TRUE(isGreen(frame("m.3ds")));
    EXPECT_EQ(findModel("n.3ds"), nullptr);
}

// A model saved while the library loads at start-up (after the watch noted
// the folder, before it took the stamps) is read again at the first look.
TEST_F(LibraryReload, AFileSavedDuringStartUpIsReadAgain) {
    write("m.3ds", square(kRed));
    std::vector<std::vector<std::string>> told;
    ModelFolderWatch watch([&](const std::vector<std::string>& files) { told.push_back(files); });
    const auto path = dir.path() / "data" / "m.3ds";
    printed([&] {
        watch.noteBeforeLoad();
        loadModelLibrary();
        // Saved now, as if while the library was loading: the same size, a
        // new modification time.
        const auto time = std::filesystem::last_write_time(path);
        write("m.3ds", square(kGreen));
        std::filesystem::last_write_time(path, time + 1s);
        watch.start(ModelFolderWatch::Clock::now());
    });
    ASSERT_NE(findModel("m.3ds"), nullptr);
    auto t = ModelFolderWatch::Clock::now();
    const auto lines = printed([&] {
        for (int steps = 0; steps < 200 && told.empty(); ++steps) watch.step(t += 50ms);
    });
    // Built by appending: GCC 12 warns falsely on "..." + std::string here.
    const auto inData = [](const char* rest) {
        return std::string("[3DS] Model 'data").append(1, platform::pathSeparator()).append(rest);
    };
    EXPECT_EQ(lines, (std::vector<std::string>{inData("m.3ds' changed"), inData("m.3ds' loaded"),
                                               "[3DS] Model 'm.3ds' stored"}));
    EXPECT_TRUE(isGreen(frame("m.3ds")));
}

// Many models copied in at once are loaded one per idle step, so that frames
// go on between them; every one arrives, each told once.
TEST_F(LibraryReload, ModelsArrivingTogetherLoadOnePerStep) {
    std::vector<std::vector<std::string>> told;
    ModelFolderWatch watch([&](const std::vector<std::string>& files) { told.push_back(files); });
    auto t = ModelFolderWatch::Clock::now();
    printed([&] {
        loadModelLibrary();
        watch.start(t);
    });
    constexpr int kModels = 6;
    const auto name = [](int i) { return std::string("m").append(std::to_string(i)).append(".3ds"); };
    for (int i = 0; i < kModels; ++i) write(name(i), square(kGreen));
    int mostInOneStep = 0, stored = 0;
    for (int steps = 0; steps < 400 && told.size() < static_cast<std::size_t>(kModels); ++steps) {
        const auto lines = printed([&] { watch.step(t += 50ms); });
        const int inThisStep = static_cast<int>(std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
            return l.find("' stored") != std::string::npos;
        }));
        mostInOneStep = std::max(mostInOneStep, inThisStep);
        stored += inThisStep;
    }
    EXPECT_EQ(stored, kModels);
    EXPECT_EQ(mostInOneStep, 1);
    EXPECT_EQ(told.size(), static_cast<std::size_t>(kModels));
    for (int i = 0; i < kModels; ++i) EXPECT_TRUE(isGreen(frame(name(i)))) << i;
}

}  // namespace
