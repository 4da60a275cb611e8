// What the command line's paths open.
#include "app/opened/opened_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/paths.h"
#include "tests/app/opened/code_page_name.h"
#include "tests/support/temp_dir.h"

namespace {

// The tests compare paths as strings, so what goes into planFor and what is expected are both
// spelt here. A '/' inside `relative` is kept as written.
std::string in(const TempDir& dir, const std::string& relative) { return (dir.path() / relative).string(); }

std::string sep() { return std::string(1, platform::pathSeparator()); }

// Each test gets a fixture of its own, so folders a test adds to this tree never reach another.
class OpenedPathsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The data subfolder is what makes this a scene folder: FoldersNamedBeyondLatin1 leaves
        // its data folder empty and still expects a scene.
        dir.write("scene/data/land.3ds", {1});
        dir.write("models/b.3ds", {1});
        // Written after b.3ds yet expected before it. "A" sorts before "b" with or without regard
        // to case, so the order expected holds under either rule.
        dir.write("models/A.3DS", {1});
        // Missing from the files expected for the folder, but opened when its own path is given.
        dir.write("models/notes.txt", {1});
        dir.write("models/inner.3ds/c.3ds", {1});  // a folder with a model's name is passed over
        std::filesystem::create_directories(dir.path() / "empty");
    }
    TempDir dir;
};

TEST_F(OpenedPathsTest, FilesFoldersOfModelsAndScenes) {
    struct Case {
        const char* what;
        std::vector<std::string> paths;
        // The scene folder spelt as it was given, or nullopt when the plan is a list of files. The
        // rows with a scene expect no files.
        std::optional<std::string> scene;
        std::vector<std::string> files;
        // One warning per path that yields nothing, in the order given: {notes, scene, models}
        // warns of notes, then of models. A missing file gets no line here.
        std::vector<std::string> lines;
    };
    const std::string models = in(dir, "models"), empty = in(dir, "empty"), scene = in(dir, "scene");
    const std::string missing = in(dir, "missing.3ds"), notes = in(dir, "models/notes.txt");
    const std::vector<Case> cases = {
        {"a file, as given", {notes}, std::nullopt, {notes}, {}},
        {"a missing path: left to the loader to name", {missing}, std::nullopt, {missing}, {}},
        {"a folder of models, in name order, any case of .3ds",
         {models},
         std::nullopt,
         {models + sep() + "A.3DS", models + sep() + "b.3ds"},
         {}},
        {"a folder given with its separator", {models + sep()}, std::nullopt,
         {models + sep() + "A.3DS", models + sep() + "b.3ds"}, {}},
        {"an empty folder", {empty, notes}, std::nullopt, {notes}, {"[OPEN] WARNING: Folder '" + empty + "' holds no models"}},
        {"a scene folder", {scene}, scene, {}, {}},
        {"a scene folder opens alone",
         {notes, scene, models},
         scene,
         {},
         {"[OPEN] WARNING: '" + notes + "' left out: the scene folder '" + scene + "' opens alone",
          "[OPEN] WARNING: '" + models + "' left out: the scene folder '" + scene + "' opens alone"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const opened::OpenPlan plan = opened::planFor(c.paths);
        EXPECT_EQ(plan.sceneFolder, c.scene);
        EXPECT_EQ(plan.files, c.files);
        EXPECT_EQ(plan.lines, c.lines);
    }
}

TEST_F(OpenedPathsTest, TheFolderBesideAPath) {
    EXPECT_EQ(opened::folderOf("house.3ds"), "");
    EXPECT_EQ(opened::folderOf("models/house.3ds"), "models");
    // The root keeps its slash, since an empty result stands for a path with no folder part.
    EXPECT_EQ(opened::folderOf("/house.3ds"), "/");
    EXPECT_EQ(opened::folderOf(in(dir, "models")), in(dir, "models"));  // a folder names itself
    EXPECT_EQ(opened::joinPath("a", "b.3ds"), std::string("a").append(sep()).append("b.3ds"));  // appended: GCC 12 warns falsely on "a" + std::string
    // A separator already at the end is not doubled.
    EXPECT_EQ(opened::joinPath("a/", "b.3ds"), "a/b.3ds");
    // With the empty folder that folderOf gives for a bare name, joining returns that name
    // unchanged.
    EXPECT_EQ(opened::joinPath("", "b.3ds"), "b.3ds");
}

TEST_F(OpenedPathsTest, EnteringAFolder) {
    // "scene" below is a relative path, so the temp folder has to be the working directory first.
    const ScopedCurrentDirectory back(dir.path());
    EXPECT_TRUE(opened::enterFolder("scene"));
    // Relative as well: data is found only if the working directory really became scene.
    EXPECT_TRUE(std::filesystem::is_directory("data"));
    // Capturing starts after the successful entry, so the text compared is the failure's alone.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(opened::enterFolder("no such folder"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[OPEN] ERROR: Could not enter the folder 'no such folder'\n");
}

// Names beyond Latin-1 as the command line hands them over: on Windows in the
// ANSI code page, which std::filesystem::path does not take a narrow string
// in there (a Cyrillic folder under code page 1251, or the euro sign under
// 1252, was taken for a file and could not be entered).
TEST_F(OpenedPathsTest, FoldersNamedBeyondLatin1) {
    const std::optional<CodePageName> name = nameBeyondLatin1();
    if (!name) GTEST_SKIP() << "the code page holds neither name";
    // The folders are made through `name->path` and later asked for by `name->narrow`, two
    // spellings of one name. It is used twice: under scenes for a folder with data, at the top for
    // one with a model.
    const std::filesystem::path scene = dir.path() / "scenes" / name->path, models = dir.path() / name->path;
    std::filesystem::create_directories(scene / "data");
    std::filesystem::create_directories(models);
    // One byte is no model, yet the file is expected in the plan: planning goes by the name, not
    // the contents.
    std::ofstream(models / "a.3ds", std::ios::binary) << 'x';
    // Prefixes stay plain strings, so the narrow name is appended without passing through
    // std::filesystem::path.
    const std::string scenes = in(dir, "scenes") + sep(), top = dir.path().string() + sep();

    const opened::OpenPlan scenePlan = opened::planFor({scenes + name->narrow});
    EXPECT_EQ(scenePlan.sceneFolder, scenes + name->narrow);
    const opened::OpenPlan modelPlan = opened::planFor({top + name->narrow});
    EXPECT_EQ(modelPlan.sceneFolder, std::nullopt);
    EXPECT_EQ(modelPlan.files, std::vector<std::string>{top + name->narrow + sep() + "a.3ds"});
    EXPECT_EQ(modelPlan.lines, std::vector<std::string>{});
    EXPECT_EQ(opened::folderOf(top + name->narrow), top + name->narrow);

    // From inside scenes the bare name means the scene folder, not its namesake at the top, which
    // has no data folder.
    const ScopedCurrentDirectory back(dir.path() / "scenes");
    EXPECT_TRUE(opened::enterFolder(name->narrow));
    EXPECT_TRUE(std::filesystem::is_directory("data"));
}

}  // namespace
