// scene_plan --scene: the plan of a scene file drawn with its models'
// outlines, found in the data folder as the viewer finds them; a model
// without a file is a red cross and a console line. The SVG is read back
// for what matters rather than compared whole.
#include "tools/scene_plan/plans.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>

#include "tests/model/model_fixture.h"
#include "tools/scene_plan/scene_writer.h"

namespace {

struct PlanRun {
    int status;
    std::string err;
    std::string svg;
};

PlanRun scenePlan(const TempDir& dir, const std::string& sceneText) {
    const std::string scene = dir.write("data/scene.txt", Bytes(sceneText.begin(), sceneText.end()));
    const std::string out = (dir.path() / "plan.svg").string();
    std::ostringstream err;
    const int status = plan::runScenePlan({"--scene", scene, "--data", (dir.path() / "data").string(), out}, err);
    std::ifstream file(out, std::ios::binary);
    return {status, err.str(), std::string(std::istreambuf_iterator<char>(file), {})};
}

// Every element of `tag` with its attribute `name`, in order.
std::vector<std::string> attributes(const std::string& svg, const std::string& tag, const std::string& name) {
    std::vector<std::string> found;
    const std::regex element("<" + tag + "\\b[^>]*\\b" + name + "=\"([^\"]*)\"[^>]*>");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), element); it != std::sregex_iterator(); ++it) {
        found.push_back((*it)[1]);
    }
    return found;
}

struct Pixel {
    double x, y;
    bool operator<(const Pixel& o) const { return x != o.x ? x < o.x : y < o.y; }
};

std::vector<Pixel> points(const std::string& list) {
    std::vector<Pixel> result;
    std::istringstream in(list);
    for (std::string pair; in >> pair;) {
        const std::size_t comma = pair.find(',');
        result.push_back({std::stod(pair.substr(0, comma)), std::stod(pair.substr(comma + 1))});
    }
    return result;
}

// A box model in file axes: x from 0 to 4, y from -2 to 0, so on the
// ground (model x, z) from (0, 0) to (4, 2).
Bytes boxModel() {
    return modelFile([](ByteWriter& w) {
        writers::objectChunk(w, {"box", {0, 0, 0, 4, 0, 0, 4, -2, 0, 0, -2, 1}, {0, 1, 2}, {}, {}});
    });
}

TEST(ScenePlan, DrawsATurnedModelsOutlineWithItsTurnedCorners) {
    TempDir dir;
    dir.write("data/Box.3DS", boxModel());  // any case, ".3ds" optional
    const PlanRun run = scenePlan(dir, "place box 10 0 20 90\ncar box 0 -40 0 120\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");

    // The plan's origin and scale, from the walk circle (radius 150 - 1).
    const std::string walk = "stroke=\"#2e7d32\"";
    const std::regex circle("<circle cx=\"([^\"]+)\" cy=\"([^\"]+)\" r=\"([^\"]+)\" fill=\"none\" " + walk);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(run.svg, m, circle));
    const double cx = std::stod(m[1]), cy = std::stod(m[2]), scale = std::stod(m[3]) / 149.0;

    // Turned 90 degrees, model (x, z) goes to world (10 + z, 20 - x): the
    // corners (0, 0), (4, 0), (4, 2), (0, 2) land at (10, 20), (10, 16),
    // (12, 16), (12, 20). The car's outline is the same box, not turned,
    // at (0 - 2, -40): (-2, -40) to (2, -38).
    const auto expected = [&](std::vector<std::pair<double, double>> world) {
        std::vector<Pixel> pixels;
        for (const auto& [x, z] : world) pixels.push_back({cx + x * scale, cy + z * scale});
        std::sort(pixels.begin(), pixels.end());
        return pixels;
    };
    std::vector<std::vector<Pixel>> outlines;
    const std::regex polygon("<polygon points=\"([^\"]*)\" fill=\"#");  // filled: not a kept-out square
    for (auto it = std::sregex_iterator(run.svg.begin(), run.svg.end(), polygon); it != std::sregex_iterator(); ++it) {
        outlines.push_back(points((*it)[1]));
        std::sort(outlines.back().begin(), outlines.back().end());
    }
    ASSERT_EQ(outlines.size(), 2u) << run.svg;
    const std::vector<std::vector<Pixel>> want = {expected({{10, 20}, {10, 16}, {12, 16}, {12, 20}}),
                                                  expected({{-2, -40}, {2, -40}, {2, -38}, {-2, -38}})};
    for (std::size_t i = 0; i < want.size(); ++i) {
        ASSERT_EQ(outlines[i].size(), 4u);
        for (std::size_t k = 0; k < 4; ++k) {
            EXPECT_NEAR(outlines[i][k].x, want[i][k].x, 0.06) << "outline " << i << ", corner " << k;
            EXPECT_NEAR(outlines[i][k].y, want[i][k].y, 0.06) << "outline " << i << ", corner " << k;
        }
    }
    EXPECT_NE(run.svg.find(">1   box                      (10, 0, 20)          +x</text>"), std::string::npos);
}

TEST(ScenePlan, AModelWithoutAFileIsACrossAndAConsoleLine) {
    TempDir dir;
    const Bytes box = boxModel();
    dir.write("data/cut.3ds", Bytes(box.begin(), box.begin() + 40));
    const PlanRun run = scenePlan(dir, "place a<b&c 0 0 0\nplace cut 5 0 5\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("line 1: no model 'a<b&c.3ds' in data"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("cut.3ds' is cut short"), std::string::npos) << run.err;
    // No outline for either (nor for the car, whose sam.3ds is missing too),
    // a cross each, red rows, and the name written as XML text.
    const std::vector<std::string> fills = attributes(run.svg, "polygon", "fill");
    EXPECT_EQ(std::count_if(fills.begin(), fills.end(), [](const std::string& f) { return f != "none"; }), 0);
    const std::vector<std::string> strokes = attributes(run.svg, "line", "stroke");
    EXPECT_EQ(std::count(strokes.begin(), strokes.end(), "#b00020"), 6);  // two strokes a cross
    EXPECT_NE(run.svg.find("style=\"fill:#b00020\">1   a&lt;b&amp;c"), std::string::npos);
    EXPECT_NE(run.svg.find("style=\"fill:#b00020\">2   cut"), std::string::npos);
    EXPECT_EQ(run.svg.find("a<b"), std::string::npos);
}

TEST(ScenePlan, RefusesWhatItCannotDo) {
    TempDir dir;
    std::ostringstream err;
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {}, {"a.svg", "b.svg"}, {"--scene", "s.txt"}, {"--data", "d", "a.svg"}, {"--write-scene"},
             {"--write-scene", "s.txt", "a.svg"}, {"--scene", "s.txt", "--scene", "t.txt", "a.svg"}, {"--colour", "a.svg"}}) {
        EXPECT_EQ(plan::runScenePlan(args, err), 2) << args.size();
    }
    EXPECT_EQ(plan::runScenePlan({"--scene", (dir.path() / "none.txt").string(), (dir.path() / "a.svg").string()}, err), 1);
    EXPECT_NE(err.str().find("cannot read"), std::string::npos);
}

TEST(ScenePlan, TheLegendSaysWhetherTheModelsAreSolidAndWithWhichValues) {
    struct Case {
        const char* scene;
        std::vector<std::string> notes;  // legend lines expected, whole
        const char* err;                 // expected on the console; "" for no scene line
    };
    const std::string flat = "The eye stays 3 above the ground, inside the walk circle and out of the dashed blue rectangles.";
    const auto solid = [](const char* eye, const char* step, const char* radius) {
        return std::vector<std::string>{
            std::string("The models are solid: the eye stands ") + eye + " above the surface under it, steps at most " +
                step + " up or down",
            std::string("and keeps ") + radius +
                " from every other face; it stays inside the walk circle and out of the dashed blue rectangles."};
    };
    for (const Case& c : {
             Case{"place box 0 0 0\n", {flat}, ""},
             Case{"solid\nplace box 0 0 0\n", solid("3", "1", "0.75"), ""},
             Case{"place box 0 0 0\nsolid 1.7 0.3 0.25\n", solid("1.7", "0.3", "0.25"), ""},
             // A refused line leaves the models as they were.
             Case{"place box 0 0 0\nsolid 3 -1\n", {flat}, "line 2: negative step '-1'"},
         }) {
        TempDir dir;
        dir.write("data/box.3ds", boxModel());
        const PlanRun run = scenePlan(dir, c.scene);
        ASSERT_EQ(run.status, 0) << run.err;
        for (const std::string& note : c.notes) {
            EXPECT_NE(run.svg.find(">" + note + "</text>"), std::string::npos) << c.scene << note;
        }
        const bool solidShown = run.svg.find("models are solid") != std::string::npos;
        const bool flatShown = run.svg.find(flat) != std::string::npos;
        EXPECT_NE(solidShown, flatShown) << c.scene;
        if (*c.err == '\0') {
            EXPECT_EQ(run.err.find("[SCENE]"), std::string::npos) << run.err;
        } else {
            EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
        }
    }
}

TEST(ScenePlan, WritesTheBuiltInSceneAsTheWriterMakesIt) {
    TempDir dir;
    const std::string path = (dir.path() / "scene-example.txt").string();
    std::ostringstream err;
    ASSERT_EQ(plan::runScenePlan({"--write-scene", path}, err), 0) << err.str();
    std::ifstream file(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), plan::builtInSceneText());
}

}  // namespace
