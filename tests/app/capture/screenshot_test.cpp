#include "app/capture/screenshot_files.h"
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#endif
#include "stb_image.h"  // a reader, to check what the writer made
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using screenshot::Picture;

TEST(ScreenshotName, FourDigitsOrMoreWhenNeeded) {
    const std::pair<std::uint32_t, const char*> cases[] = {
        {1, "dolmira-0001.png"},   {42, "dolmira-0042.png"},      {9999, "dolmira-9999.png"},
        {10000, "dolmira-10000.png"}, {12345678, "dolmira-12345678.png"}};
    for (const auto& [number, name] : cases) EXPECT_EQ(screenshot::fileName(number), name);
}

TEST(ScreenshotName, LowestNumberNotTaken) {
    struct Case {
        const char* what;
        std::set<std::uint32_t> taken;
        std::uint32_t expected;
    };
    std::set<std::uint32_t> first9999;
    for (std::uint32_t n = 1; n <= 9999; ++n) first9999.insert(n);
    const Case cases[] = {
        {"none taken", {}, 1},
        {"the first taken", {1}, 2},
        {"a run taken", {1, 2, 3}, 4},
        {"a gap before a taken one", {2, 3}, 1},
        {"a gap between", {1, 2, 4}, 3},
        {"every four-digit number", first9999, 10000},
    };
    for (const Case& c : cases) {
        const auto found = screenshot::lowestFreeNumber([&](std::uint32_t n) { return c.taken.count(n) > 0; });
        ASSERT_TRUE(found.has_value()) << c.what;
        EXPECT_EQ(*found, c.expected) << c.what;
    }
    EXPECT_FALSE(screenshot::lowestFreeNumber([](std::uint32_t) { return true; }).has_value());
}

// A picture whose every pixel differs, so a flip, a shift or a swapped
// channel shows: red from x, green from y, blue from both; alpha, which is
// not saved, varies too.
Picture gradient(int width, int height) {
    Picture p{width, height, {}};
    for (int y = 0; y < height; ++y)  // bottom row first, as GL reads
        for (int x = 0; x < width; ++x) {
            p.rgba.push_back(static_cast<std::uint8_t>(x * 7));
            p.rgba.push_back(static_cast<std::uint8_t>(y * 11));
            p.rgba.push_back(static_cast<std::uint8_t>(x * 3 + y * 5 + 1));
            p.rgba.push_back(static_cast<std::uint8_t>(x + y));
        }
    return p;
}

// The RGB of row y as read (bottom first).
std::vector<std::uint8_t> rgbRow(const Picture& p, int y) {
    std::vector<std::uint8_t> row;
    for (int x = 0; x < p.width; ++x)
        for (int c = 0; c < 3; ++c) row.push_back(p.rgba[static_cast<std::size_t>((y * p.width + x) * 4 + c)]);
    return row;
}

std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ScreenshotSave, WritesThePictureTopRowFirstAndLeavesNoTemporaryFile) {
    TempDir dir;
    // Odd widths give rows that are not a multiple of four bytes.
    for (const auto& [width, height] : {std::pair{5, 3}, std::pair{1, 1}, std::pair{33, 17}}) {
        const std::string name = (dir.path() / ("shot-" + std::to_string(width) + ".png")).string();
        const Picture picture = gradient(width, height);
        ASSERT_TRUE(screenshot::save(picture, name)) << width;
        EXPECT_FALSE(fs::exists(screenshot::temporaryName(name)));

        int w = 0, h = 0, channels = 0;
        stbi_uc* decoded = stbi_load(name.c_str(), &w, &h, &channels, 0);
        ASSERT_NE(decoded, nullptr) << stbi_failure_reason();
        EXPECT_EQ(w, width);
        EXPECT_EQ(h, height);
        EXPECT_EQ(channels, 3);
        const std::size_t row = static_cast<std::size_t>(width) * 3;
        for (int y = 0; y < height; ++y) {  // PNG row y is GL row height - 1 - y
            const std::vector<std::uint8_t> png(decoded + row * y, decoded + row * (y + 1));
            EXPECT_EQ(png, rgbRow(picture, height - 1 - y)) << width << "x" << height << " row " << y;
        }
        stbi_image_free(decoded);
    }
}

TEST(ScreenshotSave, NeverReplacesAndCleansUpOnFailure) {
    struct Case {
        const char* what;
        bool fileAtName, folderAtName, folderAtTemporary;
    };
    const Case cases[] = {
        {"a file has the name", true, false, false},
        {"a folder has the name", false, true, false},
        {"the temporary file cannot be made", false, false, true},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const fs::path name = dir.path() / "dolmira-0001.png";
        if (c.fileAtName) dir.write("dolmira-0001.png", {'k', 'e', 'e', 'p'});
        if (c.folderAtName) fs::create_directory(name);
        if (c.folderAtTemporary) fs::create_directory(screenshot::temporaryName(name.string()));

        EXPECT_FALSE(screenshot::save(gradient(4, 4), name.string())) << c.what;
        if (c.fileAtName) {
            EXPECT_EQ(contents(name), "keep") << c.what;
        }
        if (c.folderAtName) {
            EXPECT_TRUE(fs::is_directory(name)) << c.what;
        }
        if (!c.fileAtName && !c.folderAtName) {
            EXPECT_FALSE(fs::exists(name)) << c.what;
        }
        // The temporary name holds nothing of ours: gone, or still the folder that was there.
        EXPECT_EQ(fs::exists(screenshot::temporaryName(name.string())), c.folderAtTemporary) << c.what;
    }
}

// A full disk shows only as the file is written or flushed: /dev/full at the
// temporary name plays it where the system has one.
TEST(ScreenshotSave, AFullDiskLeavesNothingUnderTheName) {
    TempDir dir;
    const fs::path name = dir.path() / "dolmira-0001.png";
    std::error_code error;
    if (fs::exists("/dev/full", error)) fs::create_symlink("/dev/full", screenshot::temporaryName(name.string()), error);
    if (!fs::is_symlink(screenshot::temporaryName(name.string()))) GTEST_SKIP() << "no /dev/full to link to here";
    EXPECT_FALSE(screenshot::save(gradient(64, 64), name.string()));
    EXPECT_FALSE(fs::exists(name));
    EXPECT_FALSE(fs::is_symlink(screenshot::temporaryName(name.string())));  // the half-written entry is gone
}

TEST(ScreenshotSave, RefusesAPictureWhoseSizeDoesNotMatchItsPixels) {
    TempDir dir;
    const std::string name = (dir.path() / "bad.png").string();
    Picture shortRows = gradient(4, 4);
    shortRows.rgba.pop_back();
    Picture longRows = gradient(4, 4);
    longRows.rgba.push_back(0);
    Picture rowsOfAnother = gradient(4, 4);
    rowsOfAnother.width = 2;  // 2 x 4 would take half the pixels
    for (const Picture& p : {shortRows, longRows, rowsOfAnother, Picture{0, 4, {}}, Picture{4, 0, {}}}) {
        EXPECT_FALSE(screenshot::save(p, name));
        EXPECT_FALSE(fs::exists(name));
    }
}

// The queue in a folder of its own, as the viewer runs in the folder that
// holds data/.
struct Queue {
    TempDir dir;
    ScopedCurrentDirectory here{dir.path()};
    std::vector<std::string> lines;
    std::optional<screenshot::Screenshots> shots{std::in_place, [this](const std::string& l) { lines.push_back(l); }};

    void press(int times) {
        for (int i = 0; i < times; ++i) shots->request();
    }
    void frame() {
        shots->reportFinished();
        if (shots->wanted()) shots->start(gradient(8, 6));
    }
    void waitAll() {
        while (shots->busy()) shots->reportFinished();
    }
};

TEST(Screenshots, OnePicturePerPressUnderTheLowestFreeNumbers) {
    Queue q;
    q.dir.write("dolmira-0001.png", {'o', 'l', 'd'});  // someone's earlier picture
    q.dir.write("dolmira-0003.png", {'o', 'l', 'd'});
    q.press(3);
    // Three frames in a row: each save is still running, or may be, when
    // the next one picks its number.
    for (int i = 0; i < 3; ++i) q.frame();
    EXPECT_FALSE(q.shots->wanted());
    q.frame();  // no more requests: nothing new starts
    q.waitAll();
    EXPECT_EQ(q.lines, (std::vector<std::string>{"[PNG] Screenshot 'dolmira-0002.png' saved",
                                                 "[PNG] Screenshot 'dolmira-0004.png' saved",
                                                 "[PNG] Screenshot 'dolmira-0005.png' saved"}));
    EXPECT_EQ(contents(q.dir.path() / "dolmira-0001.png"), "old");
    EXPECT_EQ(contents(q.dir.path() / "dolmira-0003.png"), "old");
    for (const char* name : {"dolmira-0002.png", "dolmira-0004.png", "dolmira-0005.png"})
        EXPECT_EQ(contents(q.dir.path() / name).substr(1, 3), "PNG") << name;
    EXPECT_FALSE(fs::exists(q.dir.path() / "dolmira-0006.png"));
}

// Models opened by path: the pictures go beside the first one, numbered by
// what that folder holds, not the current one.
TEST(Screenshots, SavedInAGivenFolderNumberedByWhatItHolds) {
    Queue q;
    q.dir.write("models/dolmira-0001.png", {'o', 'l', 'd'});
    q.dir.write("dolmira-0002.png", {'o', 'l', 'd'});  // in the current folder: no matter
    for (const std::string folder : {"models", "models/"}) {
        q.shots->saveIn(folder);
        q.press(1);
        q.frame();
        q.waitAll();
    }
    const std::string sep(1, platform::pathSeparator());
    EXPECT_EQ(q.lines, (std::vector<std::string>{"[PNG] Screenshot 'models" + sep + "dolmira-0002.png' saved",
                                                 "[PNG] Screenshot 'models/dolmira-0003.png' saved"}));
    EXPECT_EQ(contents(q.dir.path() / "models" / "dolmira-0002.png").substr(1, 3), "PNG");
    EXPECT_EQ(contents(q.dir.path() / "dolmira-0002.png"), "old");
    EXPECT_FALSE(fs::exists(q.dir.path() / "dolmira-0003.png"));
}

TEST(Screenshots, ReportsAFailedSaveAndGoesOn) {
    Queue q;
    fs::create_directory(q.dir.path() / screenshot::temporaryName("dolmira-0001.png"));
    q.press(1);
    q.frame();
    q.waitAll();
    EXPECT_EQ(q.lines, std::vector<std::string>{"[PNG] ERROR: Could not write 'dolmira-0001.png'"});
    EXPECT_FALSE(fs::exists(q.dir.path() / "dolmira-0001.png"));

    // The number was not used up: it is free for the next press again.
    fs::remove(q.dir.path() / screenshot::temporaryName("dolmira-0001.png"));
    q.press(1);
    q.frame();
    q.waitAll();
    EXPECT_EQ(q.lines.back(), "[PNG] Screenshot 'dolmira-0001.png' saved");
}

TEST(Screenshots, TheEndWaitsForSavesInProgress) {
    Queue q;
    q.press(2);
    q.frame();
    q.frame();
    q.shots.reset();  // as at the program's exit
    EXPECT_EQ(q.lines, (std::vector<std::string>{"[PNG] Screenshot 'dolmira-0001.png' saved",
                                                 "[PNG] Screenshot 'dolmira-0002.png' saved"}));
    EXPECT_TRUE(fs::exists(q.dir.path() / "dolmira-0002.png"));
}

}  // namespace
