/*
 * Checks the shared modelList through the free functions around it: adding entries, finding and
 * drawing a model by name, and filling the list from a data folder. The fixture empties the list
 * before and after each test, since they all work on that one global. Lookups by name go both to
 * the list and to a ModelIndex built from it, and the two must agree. The loading tests change the
 * current directory first, because loadModelLibrary takes no path, and compare its console output
 * as well as the resulting list.
 */
#include "app/library/model_library.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "tests/support/gl_context.h"
#include "tests/support/temp_dir.h"

namespace {

class ModelLibrary : public ::testing::Test {
protected:
    void SetUp() override { modelList.head.reset(); }
    void TearDown() override { modelList.head.reset(); }

    // Adds an empty model under each name, in order, and returns them.
    std::vector<Model3DS*> add(std::initializer_list<const char*> names) {
        std::vector<Model3DS*> models;
        for (const char* name : names) {
            models.push_back(new Model3DS);
            addModel(models.back(), name);
        }
        return models;
    }
};

TEST_F(ModelLibrary, FindsByNameWithOrWithoutExtensionIgnoringAsciiCase) {
    const auto m = add({"Land.3DS", "sam.3ds", "x.3ds", "x.3ds.3ds", "\xC4ZE.3ds"});
    const struct {
        const char* asked;
        Model3DS* found;
    } cases[] = {
        {"land", m[0]},
        {"LAND.3ds", m[0]},
        {"sam", m[1]},
        {"sam.3ds", m[1]},
        {"SAM.3DS", m[1]},
        // The later-added entry is reached first and matches "x.3ds" + ".3ds".
        {"x.3ds", m[3]},
        {"x", m[2]},
        {"\xC4ze", m[4]},  // bytes outside A-Z compare exactly...
        {"\xE4ze", nullptr},  // ...so this Latin-1 lower case does not match
        {"sa", nullptr},
        {"", nullptr},
        {"land.3ds.3ds", nullptr},
    };
    // Built once the five entries are in, then asked the same rows as the list. "x" must give
    // m[2]: the newer "x.3ds.3ds" is only reached by "x.3ds" or its full name.
    const ModelIndex index(modelList);
    for (const auto& c : cases) {
        EXPECT_EQ(findModel(c.asked), c.found) << c.asked;
        EXPECT_EQ(index.find(c.asked), c.found) << c.asked;
    }
}

TEST_F(ModelLibrary, NewestEntryIsTheHeadAndANullModelIsNotFound) {
    add({"a.3ds"});
    addModel(nullptr, "b.3ds");
    ASSERT_NE(modelList.head, nullptr);
    EXPECT_EQ(modelList.head->name, "b.3ds");
    EXPECT_EQ(modelList.head->next->name, "a.3ds");
    EXPECT_EQ(modelList.head->next->next, nullptr);
    // The entry "b.3ds" exists, but its null model makes the answer the same as for an unknown
    // name.
    EXPECT_EQ(findModel("b"), nullptr);
    drawModelByName("b", -1);        // nothing to draw, and no crash
    drawModelByName("missing", -1);  // likewise
}

TEST_F(ModelLibrary, LoadsEveryModelFileOfTheDataFolder) {
    HeadlessGL gl;
    TempDir dir;
    dir.write("data/one.3ds", {});
    // Two bytes are not empty yet no 3DS file, so the two files give different error lines.
    dir.write("data/Two.3DS", {'n', 'o'});
    dir.write("data/readme.txt", {'x'});
    // A folder with a model's ending must be passed over: no console line and no entry.
    std::filesystem::create_directories(dir.path() / "data" / "d.3ds");
    // Declared after dir, so it is destroyed first, while the folder still exists.
    ScopedCurrentDirectory here(dir.path());

    testing::internal::CaptureStdout();
    loadModelLibrary();
    std::istringstream output(testing::internal::GetCapturedStdout());

    std::vector<std::string> lines;
    for (std::string line; std::getline(output, line);) lines.push_back(line);
    // Two files with two lines each; fatal because lines[0] to lines[3] are read below.
    ASSERT_EQ(lines.size(), 4u);
    // The list holds the files in the reverse of the order the search gave,
    // and the console shows them in search order, each loader line first.
    ASSERT_NE(modelList.head, nullptr);
    ASSERT_NE(modelList.head->next, nullptr);
    EXPECT_EQ(modelList.head->next->next, nullptr);
    const std::string second = modelList.head->name;
    const std::string first = modelList.head->next->name;
    const char sep = std::filesystem::path::preferred_separator;
    auto outcome = [&](const std::string& name) {
        return name == "one.3ds" ? "[3DS] ERROR: Model 'data" + std::string(1, sep) + "one.3ds' is empty"
                                 : "[3DS] ERROR: Model 'data" + std::string(1, sep) + "Two.3DS' is not a valid 3DS file";
    };
    EXPECT_EQ(lines[0], outcome(first));
    EXPECT_EQ(lines[1], "[3DS] Model '" + first + "' stored");
    EXPECT_EQ(lines[2], outcome(second));
    EXPECT_EQ(lines[3], "[3DS] Model '" + second + "' stored");
    // Both files failed to load, yet each still has an entry with a model that is not null.
    EXPECT_NE(findModel("one"), nullptr);
    EXPECT_NE(findModel("two"), nullptr);
    EXPECT_EQ(findModel("d"), nullptr);
}

TEST_F(ModelLibrary, NoDataFolderLeavesTheLibraryEmptyAndSilent) {
    TempDir dir;
    ScopedCurrentDirectory here(dir.path());
    testing::internal::CaptureStdout();
    loadModelLibrary();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(modelList.head, nullptr);
}

}  // namespace
