// The watch on models opened by path, over real files in a real GL context:
// what a look costs in folder reads with many missing maps in a full folder,
// that each map is looked at once, and that a map saved while its model
// loads is taken up afterwards.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/opened/opened_scene.h"
#include "platform/path_lookup.h"
#include "tests/model/model_fixture.h"
#include "tests/support/gl_context.h"
#include "tests/support/temp_dir.h"
#include "tools/writers/image_writer.h"

namespace {

using Clock = OpenedScene::Clock;

// prefix, i, suffix: built by appending (GCC 12 warns falsely on "..." + std::string).
std::string numbered(const char* prefix, std::size_t i, const char* suffix) {
    return std::string(prefix).append(std::to_string(i)).append(suffix);
}

// One triangle and a material per map name, the i-th naming maps[i].
Bytes namingMaps(const std::vector<std::string>& maps) {
    return modelFile([&](ByteWriter& w) {
        for (std::size_t i = 0; i < maps.size(); ++i) {
            material(w, numbered("m", i, ""), [&](ByteWriter& m) {
                chunk(m, ChunkId::TextureMap, [&](ByteWriter& t) { writers::nameChunk(t, ChunkId::MapFileName, maps[i]); });
            });
        }
        writers::objectChunk(w, triangleObject("tri"));
    });
}

// A BMP of one grey; its side sets its size, so that each side is a new stamp.
Bytes picture(int side) {
    writers::Picture p(side, side, 3);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) p.set(x, y, 128, 128, 128);
    return writers::bmpFile(p);
}

class OpenedWatchTest : public ::testing::Test {
protected:
    HeadlessGL gl;
    TempDir dir;
    ScopedCurrentDirectory here{dir.path()};
    CameraState eye;
    WalkArea area;
    Clock::time_point now = Clock::now();

    // Runs `n` whole looks, each from the step that begins it to the step
    // that carries out its last decision.
    void looks(OpenedScene& scene, int n) {
        for (int i = 0; i < n; ++i) {
            now += OpenedScene::kLookEvery;
            int steps = 0;
            do scene.look(now);
            while (scene.lookUnderWay() && ++steps < 100000);
        }
    }
};

// A hundred maps missing, in a folder of 3,000 other files, or one missing
// map named by a hundred materials: a look reads the folder once, whatever
// the namesakes it tries, and a namesake that comes is still taken up.
TEST_F(OpenedWatchTest, ALookReadsEachFolderOnce) {
    struct Row {
        const char* what;
        std::vector<std::string> maps;
        int otherFiles;
        std::size_t distinct;
    };
    std::vector<std::string> hundred, same(100, "skin0.jpg");
    for (std::size_t i = 0; i < 100; ++i) hundred.push_back(numbered("skin", i, ".jpg"));
    const std::vector<Row> rows = {{"a hundred missing maps among 3,000 files", hundred, 3000, 100},
                                   {"one missing map named a hundred times", same, 10, 1}};
    std::size_t folder = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string f = numbered("f", folder++, "/");
        for (int i = 0; i < row.otherFiles; ++i) dir.write(f + numbered("photo", static_cast<std::size_t>(i), ".dat"), {1});
        dir.write(f + "model.3ds", namingMaps(row.maps));
        OpenedScene scene(eye, area);
        int loads = 0;
        scene.onModelRead([&](const std::string&) { ++loads; });
        scene.open({f + "model.3ds"}, now);
        ASSERT_EQ(scene.files().size(), 1u);
        EXPECT_EQ(scene.files()[0].maps.size(), row.distinct) << "the maps looked at, each once";
        for (int look = 0; look < 3; ++look) {
            const std::uint64_t before = platform::caseLookupFolderReads();
            looks(scene, 1);
            EXPECT_LE(platform::caseLookupFolderReads() - before, 1u) << "look " << look;
        }
        EXPECT_EQ(loads, 1);
        // The namesake of the first map, in another letter case.
        dir.write(f + "SKIN0.PNG", picture(4));
        looks(scene, 3);
        EXPECT_EQ(loads, 2) << "the namesake that came was not taken up";
    }
}

// The exporter writes a map while the model naming it is read, at start-up
// or on a reload (the new version naming a map the old one did not): the
// version noted for the map is the one from before the load, so the next
// looks see it changed and read the model again, once.
TEST_F(OpenedWatchTest, AMapSavedWhileItsModelLoadsIsTakenUp) {
    struct Row {
        const char* what;
        int duringLoad;  // the load during which the map is written
    };
    for (const Row& row : {Row{"at start-up", 1}, Row{"on a reload naming a new map", 2}}) {
        SCOPED_TRACE(row.what);
        dir.write("model.3ds", namingMaps({"old.bmp"}));
        dir.write("old.bmp", picture(4));
        dir.write("skin.bmp", picture(4));
        if (row.duringLoad == 1) dir.write("model.3ds", namingMaps({"old.bmp", "skin.bmp"}));
        OpenedScene scene(eye, area);
        int loads = 0;
        int side = 4;
        scene.onModelRead([&](const std::string&) {
            if (++loads == row.duringLoad) dir.write("skin.bmp", picture(side *= 2));
        });
        scene.open({"model.3ds"}, now);
        if (row.duringLoad == 2) {
            looks(scene, 2);
            ASSERT_EQ(loads, 1);
            dir.write("model.3ds", namingMaps({"old.bmp", "skin.bmp", "skin.bmp"}));
            looks(scene, 2);
            ASSERT_GE(loads, 2) << "the saved model was not read again";
        }
        looks(scene, 3);
        EXPECT_EQ(loads, row.duringLoad + 1) << "the map saved during the load was not taken up";
        looks(scene, 3);
        EXPECT_EQ(loads, row.duringLoad + 1) << "read again with nothing changed";
    }
}

}  // namespace
