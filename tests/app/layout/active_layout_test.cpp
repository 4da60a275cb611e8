// The watch on data/scene.txt: what start-up takes from the file, what a
// later look takes up, when it looks, and the files it cannot use. The
// models are empty records in the library: nothing here draws.
#include "app/layout/active_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>

#include "app/layout/builtin_layout.h"
#include "app/library/model_library.h"
#include "tests/support/temp_dir.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

using namespace std::chrono_literals;

// Writes scene files into a temporary data folder, runs an ActiveLayout over them and checks both
// the lines it prints and the eye, walk area and vehicle it works on. The fixture puts these at
// the built-in start and fills the global model list. The watch finds the file relative to the
// current directory, so each test changes directory before start(), and only then calls look().
// Times are passed in by hand, so no test waits. Expected messages spell the path with the
// platform's own separator, held here.
const std::string kSep(1, static_cast<char>(std::filesystem::path::preferred_separator));

class LayoutFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The list is global, so models from an earlier test would still be found by name. It is
        // emptied before and after each test.
        modelList.head.reset();
        // The raw pointers are kept to tell which model a placement received. The tests never
        // delete them, and they are not to be used once the list has been reset.
        land = new Model3DS;
        addModel(land, "land.3ds");
        car = new Model3DS;
        addModel(car, "sam.3ds");
        tank = new Model3DS;
        // The mixed case matters: the scene files ask for "tank" and "SAM" and still have to find
        // Tank.3DS and sam.3ds.
        addModel(tank, "Tank.3DS");
        std::filesystem::create_directories(dir.path() / "data");
        // The program's start: the built-in walk area, the camera's start.
        walk.walkRadius = layout::kWalkRadius;
        for (const layout::KeptFree& s : layout::kKeptFree) addObstacle(walk, s.x1, s.z1, s.x2, s.z2);
        eye.eyeX = 10.0;
        eye.eyeZ = 10.0;
        eye.yaw = -0.5;
    }
    void TearDown() override { modelList.head.reset(); }

    void writeScene(const std::string& text, const std::string& name = "scene.txt") const {
        // Binary mode keeps the line ends as written on every platform. The stream is a temporary,
        // so the file is closed and complete when this statement ends.
        std::ofstream(dir.path() / "data" / name, std::ios::binary) << text;
    }

    // What the watch printed while `step` ran, one string per line.
    template <typename Step>
    std::vector<std::string> printed(Step step) {
        // GoogleTest allows one capture of stdout at a time, so a step must not call printed()
        // itself.
        testing::internal::CaptureStdout();
        step();
        std::istringstream output(testing::internal::GetCapturedStdout());
        std::vector<std::string> lines;
        // The final newline adds no empty entry, so a silent step gives an empty vector.
        for (std::string line; std::getline(output, line);) lines.push_back(line);
        return lines;
    }

    // The pointers lead into the walk area's own list, so fetch them anew after a start() or
    // look() that may have replaced it.
    std::vector<const Obstacle*> obstacles() const {
        std::vector<const Obstacle*> list;
        for (const Obstacle* o = walk.obstacles.get(); o != nullptr; o = o->next.get()) list.push_back(o);
        return list;
    }

    void expectBuiltIn(const ActiveLayout& watch) const {
        EXPECT_EQ(watch.fileLayout(), nullptr);
        EXPECT_EQ(walk.walkRadius, 150.0);
        EXPECT_EQ(obstacles().size(), 3u);
        // The count alone would accept any three obstacles; this point ties them to the built-in
        // ones.
        EXPECT_FALSE(isWalkable(walk, -20.0, -30.0));  // the first tank's square
        EXPECT_EQ(vehicle.stopRadius, 120.0f);
    }

    Model3DS* land = nullptr;
    Model3DS* car = nullptr;
    Model3DS* tank = nullptr;
    TempDir dir;
    CameraState eye;
    WalkArea walk;
    VehicleState vehicle;
    // Declared after the eye, walk area and vehicle it works on, so they exist before it and
    // outlive it.
    ActiveLayout watch{{eye, walk, vehicle}};
    const ActiveLayout::Clock::time_point t0{};
};

TEST_F(LayoutFile, WithoutAFileNothingHappensAtAll) {
    ScopedCurrentDirectory here(dir.path());
    // A valid layout under another name, to show that only the scene file's own name is taken up.
    writeScene("place land 0 0 0\n", "scene-example.txt");
    EXPECT_TRUE(printed([&] { watch.start(t0); }).empty());
    EXPECT_TRUE(printed([&] { watch.look(t0 + 5s); }).empty());
    expectBuiltIn(watch);
    EXPECT_EQ(eye.eyeX, 10.0);
    EXPECT_EQ(eye.yaw, -0.5);
    EXPECT_EQ(vehicle.z, -40.0f);
    EXPECT_EQ(vehicle.heading, 0.0f);
}

TEST_F(LayoutFile, StartTakesTheWholeSceneFromTheFileInAnyLetterCase) {
    ScopedCurrentDirectory here(dir.path());
    writeScene(
        "place land 0 1 0\n"
        "place tank 5 0 6 90\n"
        "place tank -5 0 6\n"
        "place house 1 2 3\n"
        "walk 200\n"
        "keep-out 0 0 10 10\n"
        "eye -3 4 90\n"
        "car SAM 7 8 45 60\n",
        "Scene.TXT");
    // The message and the stored path keep the letters of the name as found on disk, not the usual
    // lower case.
    const std::string path = "data" + kSep + "Scene.TXT";
    EXPECT_EQ(printed([&] { watch.start(t0); }),
              (std::vector<std::string>{"[SCENE] WARNING: '" + path + "' line 4: no model 'house.3ds' in data",
                                        "[SCENE] Layout '" + path + "' loaded (4 models placed)"}));
    const FileLayout* file = watch.fileLayout();
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->path, path);
    // The placement of a missing model is counted but has nothing to draw.
    ASSERT_EQ(file->placements.size(), 3u);
    EXPECT_EQ(file->placements[0].model, land);
    EXPECT_EQ(file->placements[0].y, 1.0f);
    EXPECT_EQ(file->placements[1].model, tank);
    EXPECT_EQ(file->placements[1].turn, 90.0f);
    EXPECT_EQ(file->placements[2].model, tank);
    EXPECT_EQ(file->placements[2].x, -5.0f);
    EXPECT_EQ(file->car, car);

    // Only the file's keep-out: the tanks' squares are gone, the circle wider.
    EXPECT_EQ(walk.walkRadius, 200.0);
    ASSERT_EQ(obstacles().size(), 1u);
    EXPECT_FALSE(isWalkable(walk, 5.0, 5.0));
    EXPECT_TRUE(isWalkable(walk, -20.0, -30.0));
    // 190 from the centre is outside the built-in radius of 150 and inside the file's 200.
    EXPECT_TRUE(isWalkable(walk, 0.0, 190.0));

    EXPECT_EQ(eye.eyeX, -3.0);
    EXPECT_EQ(eye.eyeZ, 4.0);
    // Compared through the sine, so a yaw that differs by whole turns passes too.
    EXPECT_NEAR(std::sin(eye.yaw), 1.0, 1e-12);  // looks towards +x
    EXPECT_EQ(vehicle.x, 7.0f);
    EXPECT_EQ(vehicle.z, 8.0f);
    // The file's turn and the vehicle's heading run in opposite senses: 45 in the file becomes
    // -45.
    EXPECT_EQ(vehicle.heading, -45.0f);
    EXPECT_EQ(vehicle.stopRadius, 60.0f);
    EXPECT_EQ(vehicle.speed, 0.4f);
}

TEST_F(LayoutFile, LooksAboutOnceASecondAndTakesUpAChangeWhereTheEyeAndCarAre) {
    ScopedCurrentDirectory here(dir.path());
    writeScene("place land 0 0 0\neye 1 1 0\ncar sam 0 0 0 50\n");
    watch.start(t0);
    // The walk and drive go on.
    eye.eyeX = 42.0;
    vehicle.x = 17.0f;

    writeScene("place tank 0 0 0\nplace tank 9 0 9\nkeep-out 1 1 2 2\neye 5 5 5\ncar land 3 3 3 70\n");
    EXPECT_TRUE(printed([&] { watch.look(t0 + 500ms); }).empty()) << "looked within the second";
    ASSERT_EQ(watch.fileLayout()->placements.size(), 1u);

    const std::string path = "data" + kSep + "scene.txt";
    // Exactly one second after start() is already late enough for a look, while 500 ms was not.
    EXPECT_EQ(printed([&] { watch.look(t0 + 1s); }),
              std::vector<std::string>{"[SCENE] Layout '" + path + "' loaded (2 models placed)"});
    ASSERT_EQ(watch.fileLayout()->placements.size(), 2u);
    EXPECT_EQ(watch.fileLayout()->placements[1].model, tank);
    EXPECT_EQ(watch.fileLayout()->car, land);
    EXPECT_EQ(obstacles().size(), 1u);
    // The stop radius follows the new car line, but its position and the new eye line are not
    // applied: those place things at start-up only.
    EXPECT_EQ(vehicle.stopRadius, 70.0f);
    EXPECT_EQ(eye.eyeX, 42.0);
    EXPECT_EQ(vehicle.x, 17.0f);

    // An unchanged file is not read again.
    EXPECT_TRUE(printed([&] { watch.look(t0 + 3s); }).empty());
}

TEST_F(LayoutFile, ARemovedFileBringsTheBuiltInLayoutBackAndANewOneIsTakenUp) {
    ScopedCurrentDirectory here(dir.path());
    // Both lines move values away from the built-in ones, so expectBuiltIn() below tests a real
    // restoration.
    writeScene("walk 20\ncar sam 0 0 0 50\n");
    watch.start(t0);
    ASSERT_NE(watch.fileLayout(), nullptr);

    std::filesystem::remove(dir.path() / "data" / "scene.txt");
    const std::string path = "data" + kSep + "scene.txt";
    EXPECT_EQ(printed([&] { watch.look(t0 + 1s); }),
              std::vector<std::string>{"[SCENE] Layout '" + path + "' removed: built-in layout restored"});
    expectBuiltIn(watch);
    EXPECT_TRUE(printed([&] { watch.look(t0 + 2s); }).empty());

    writeScene("place land 0 0 0\n");
    EXPECT_EQ(printed([&] { watch.look(t0 + 3s); }),
              std::vector<std::string>{"[SCENE] Layout '" + path + "' loaded (1 models placed)"});
    ASSERT_NE(watch.fileLayout(), nullptr);
    EXPECT_EQ(walk.walkRadius, 150.0);
    // A file without a walk line gets the built-in radius, but one without keep-out lines gets no
    // obstacles at all, not the three built-in ones.
    EXPECT_EQ(obstacles().size(), 0u);
}

TEST_F(LayoutFile, AFileThatCannotBeUsedLeavesTheBuiltInLayout) {
    const std::string path = "data" + kSep + "scene.txt";
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path&)> make;
        std::string line;
    };
    const std::vector<Case> cases = {
        {"a folder", [](const auto& p) { std::filesystem::create_directories(p); },
         "[SCENE] ERROR: Could not open '" + path + "': built-in layout used"},
        {"too large",
         [](const auto& p) {
             // One byte over the limit, the smallest size that is refused.
             std::ofstream(p, std::ios::binary) << std::string(scenefile::kMaxFileBytes + 1, '#');
         },
         "[SCENE] ERROR: Layout '" + path + "' is larger than 16 MB: built-in layout used"},
#ifndef _WIN32
        {"a named pipe", [](const auto& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); },
         "[SCENE] ERROR: Could not open '" + path + "': built-in layout used"},
#endif
    };
    // Opening a named pipe to read normally waits for a writer, so a watch that simply opened it
    // would hang this loop instead of failing a check.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir here;
        std::filesystem::create_directories(here.path() / "data");
        c.make(here.path() / "data" / "scene.txt");
        // Declared after the folder and so destroyed before it: the process leaves the directory
        // before that is removed.
        ScopedCurrentDirectory cwd(here.path());
        // A new watch for each case, so that nothing remembered from the previous file can silence
        // the message.
        ActiveLayout fresh{{eye, walk, vehicle}};
        EXPECT_EQ(printed([&] { fresh.start(t0); }), std::vector<std::string>{c.line});
        expectBuiltIn(fresh);
        // Said once, not again at every look while the file stays as it is.
        EXPECT_TRUE(printed([&] { fresh.look(t0 + 1s); }).empty());
    }
}

TEST_F(LayoutFile, AFileThatBecomesUnusableBringsTheBuiltInLayoutBack) {
    ScopedCurrentDirectory here(dir.path());
    writeScene("walk 20\n");
    watch.start(t0);
    ASSERT_NE(watch.fileLayout(), nullptr);
    std::filesystem::remove(dir.path() / "data" / "scene.txt");
    // A folder takes the file's name between two looks, so the name still exists and the watch
    // must report an unusable file, not a removed one.
    std::filesystem::create_directories(dir.path() / "data" / "scene.txt");
    const std::string path = "data" + kSep + "scene.txt";
    EXPECT_EQ(printed([&] { watch.look(t0 + 1s); }),
              std::vector<std::string>{"[SCENE] ERROR: Could not open '" + path + "': built-in layout used"});
    expectBuiltIn(watch);
}

}  // namespace
