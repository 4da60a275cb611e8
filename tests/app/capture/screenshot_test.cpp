#include "app/capture/screenshot_files.h"
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <vector>

#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#endif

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
    using screenshot::NumberSearch;
    using screenshot::NumberState;
    struct Case {
        const char* what;
        std::set<std::uint32_t> taken;
        std::uint32_t first, last;
        NumberSearch::End end;
        std::uint32_t number;
    };
    std::set<std::uint32_t> first9999;
    for (std::uint32_t n = 1; n <= 9999; ++n) first9999.insert(n);
    const auto free = NumberSearch::End::Free, allTaken = NumberSearch::End::AllTaken;
    const Case cases[] = {
        {"none taken", {}, 1, screenshot::kLastNumber, free, 1},
        {"the first taken", {1}, 1, screenshot::kLastNumber, free, 2},
        {"a run taken", {1, 2, 3}, 1, screenshot::kLastNumber, free, 4},
        {"a gap before a taken one", {2, 3}, 1, screenshot::kLastNumber, free, 1},
        {"a gap between", {1, 2, 4}, 1, screenshot::kLastNumber, free, 3},
        {"every four-digit number", first9999, 1, screenshot::kLastNumber, free, 10000},
        {"from where the last search ended", {1, 2, 4}, 3, screenshot::kLastNumber, free, 3},
        {"a gap below the start is passed", {5}, 5, screenshot::kLastNumber, free, 6},
        {"every number up to the last taken", first9999, 1, 100, allTaken, 100},
        {"the last alone, taken", {7}, 7, 7, allTaken, 7},
        {"the last alone, free", {}, 7, 7, free, 7},
    };
    for (const Case& c : cases) {
        std::uint32_t checks = 0;
        const NumberSearch found = screenshot::lowestFreeNumber(
            [&](std::uint32_t n) {
                ++checks;
                return c.taken.count(n) > 0 ? NumberState::Taken : NumberState::Free;
            },
            c.first, c.last);
        EXPECT_EQ(found.end, c.end) << c.what;
        EXPECT_EQ(found.number, c.number) << c.what;
        EXPECT_EQ(checks, c.number - c.first + 1) << c.what;  // each number once, none past the end
    }
}

// A check that fails ends the search there: a folder that cannot be searched
// is not a folder where every name is taken.
TEST(ScreenshotName, SearchStopsAtTheFirstCheckThatFails) {
    using screenshot::NumberState;
    std::vector<std::uint32_t> looked;
    const auto found = screenshot::lowestFreeNumber(
        [&](std::uint32_t n) {
            looked.push_back(n);
            return n < 3 ? NumberState::Taken : NumberState::Unknown;
        },
        1, screenshot::kLastNumber);
    EXPECT_EQ(found.end, screenshot::NumberSearch::End::Unknown);
    EXPECT_EQ(found.number, 3u);
    EXPECT_EQ(looked, (std::vector<std::uint32_t>{1, 2, 3}));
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

// What others left at the temporary names is never written through: a link
// at this process's own temporary name (to a file, or to /dev/full), and
// another viewer's file being written at the name with ".tmp" added, as
// every viewer once used.
TEST(ScreenshotSave, NeverWritesThroughWhatIsAtATemporaryName) {
    {
        TempDir dir;
        const fs::path name = dir.path() / "dolmira-0001.png";
        const fs::path theirs = dir.path() / "dolmira-0001.png.tmp";
        dir.write("dolmira-0001.png.tmp", {'t', 'h', 'e', 'i', 'r', 's'});
        EXPECT_TRUE(screenshot::save(gradient(4, 4), name.string()));
        EXPECT_EQ(contents(theirs), "theirs");
        EXPECT_EQ(contents(name).substr(1, 3), "PNG");
    }
    for (const bool toDevice : {false, true}) {
        TempDir dir;
        const fs::path name = dir.path() / "dolmira-0001.png";
        const fs::path temporary = screenshot::temporaryName(name.string());
        const fs::path victim = toDevice ? fs::path("/dev/full") : dir.path() / "victim.txt";
        if (!toDevice) dir.write("victim.txt", {'k', 'e', 'e', 'p'});
        std::error_code error;
        if (fs::exists(victim, error)) fs::create_symlink(victim, temporary, error);
        if (!fs::is_symlink(temporary)) {
            std::cout << "no link to " << victim << " here: not checked\n";
            continue;
        }
        EXPECT_FALSE(screenshot::save(gradient(64, 64), name.string())) << victim;
        EXPECT_FALSE(fs::exists(name)) << victim;
        EXPECT_TRUE(fs::is_symlink(temporary)) << victim;  // not ours to remove
        if (!toDevice) {
            EXPECT_EQ(contents(victim), "keep");
        }
    }
}

// A picture that does not compress, so that its PNG is about its size
// (unused where no file size limit can be set).
[[maybe_unused]] Picture noise(int width, int height) {
    std::mt19937 bits(7);
    Picture p{width, height, std::vector<std::uint8_t>(std::size_t(width) * std::size_t(height) * 4)};
    for (auto& byte : p.rgba) byte = static_cast<std::uint8_t>(bits());
    return p;
}

// A full disk shows only as the file is written or flushed. Here the file
// size limit plays it: a write past it fails (its signal ignored), as on a
// disk with that much room left.
TEST(ScreenshotSave, AFullDiskLeavesNothingUnderTheName) {
#ifdef _WIN32
    GTEST_SKIP() << "no file size limit to set here";
#else
    TempDir dir;
    const fs::path name = dir.path() / "dolmira-0001.png";
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    rlimit small = before;
    small.rlim_cur = 4096;  // the PNG of 64 x 64 noise takes some 12 KB
    const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved = screenshot::save(noise(64, 64), name.string());
    const bool named = fs::exists(name), temporaryLeft = fs::exists(screenshot::temporaryName(name.string()));
    setrlimit(RLIMIT_FSIZE, &before);  // before any check prints to a file
    signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(saved);
    EXPECT_FALSE(named);
    EXPECT_FALSE(temporaryLeft);
    // The same picture with room enough: the failure was the disk's.
    EXPECT_TRUE(screenshot::save(noise(64, 64), name.string()));
    EXPECT_GT(fs::file_size(name), small.rlim_cur);
#endif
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

// The save of the queue's workers: screenshot::save behind a gate that can
// be shut, counting the saves under way at once (the threads in flight).
struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = true;
    std::size_t inside = 0, mostInside = 0, entered = 0;

    bool save(const Picture& picture, const std::string& name) {
        {
            std::unique_lock lock(mutex);
            ++entered;
            mostInside = std::max(mostInside, ++inside);
            changed.notify_all();
            changed.wait(lock, [this] { return open; });
        }
        const bool saved = screenshot::save(picture, name);
        std::lock_guard lock(mutex);
        --inside;
        return saved;
    }
    void set(bool to) {
        std::lock_guard lock(mutex);
        open = to;
        changed.notify_all();
    }
    void waitEntered(std::size_t count) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return entered >= count; });
    }
};

// The queue in a folder of its own, as the viewer runs in the folder that
// holds data/.
struct Queue {
    TempDir dir;
    ScopedCurrentDirectory here{dir.path()};
    std::vector<std::string> lines;
    Gate gate;
    std::optional<screenshot::Screenshots> shots;

    explicit Queue(std::uint32_t lastNumber = screenshot::kLastNumber) {
        shots.emplace([this](const std::string& l) { lines.push_back(l); },
                      [this](const Picture& p, const std::string& name) { return gate.save(p, name); }, lastNumber);
    }
    void press(int times) {
        for (int i = 0; i < times; ++i) shots->request();
    }
    // One frame's part, as frame_capture's.
    void frame() {
        shots->reportFinished();
        if (shots->wanted() && shots->ready()) shots->start(gradient(8, 6));
    }
    // Frames until every press kept has its line; a frame held back by the
    // saves in progress waits for the oldest to end.
    void waitAll() {
        for (;;) {
            frame();
            if (!shots->wanted() && !shots->busy()) return;
            if (!shots->wanted() || shots->saving() == screenshot::Screenshots::kMaxSaving) shots->finishOldest();
        }
    }
};

std::vector<std::string> savedLines(std::uint32_t first, std::uint32_t last) {
    std::vector<std::string> lines;
    for (std::uint32_t n = first; n <= last; ++n) lines.push_back(screenshot::savedLine(screenshot::fileName(n)));
    return lines;
}

std::vector<std::string> filesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(Screenshots, OnePicturePerPressUnderTheLowestFreeNumbers) {
    Queue q;
    q.dir.write("dolmira-0001.png", {'o', 'l', 'd'});  // someone's earlier picture
    q.dir.write("dolmira-0003.png", {'o', 'l', 'd'});
    q.press(3);
    // The first two saves still running when the next picks its number.
    q.gate.set(false);
    for (int i = 0; i < 3; ++i) q.frame();
    q.gate.set(true);
    q.waitAll();
    EXPECT_FALSE(q.shots->wanted());
    q.frame();  // no more requests: nothing new starts
    EXPECT_FALSE(q.shots->busy());
    EXPECT_EQ(q.lines, (std::vector<std::string>{"[PNG] Screenshot 'dolmira-0002.png' saved",
                                                 "[PNG] Screenshot 'dolmira-0004.png' saved",
                                                 "[PNG] Screenshot 'dolmira-0005.png' saved"}));
    EXPECT_EQ(contents(q.dir.path() / "dolmira-0001.png"), "old");
    EXPECT_EQ(contents(q.dir.path() / "dolmira-0003.png"), "old");
    for (const char* name : {"dolmira-0002.png", "dolmira-0004.png", "dolmira-0005.png"})
        EXPECT_EQ(contents(q.dir.path() / name).substr(1, 3), "PNG") << name;
    EXPECT_FALSE(fs::exists(q.dir.path() / "dolmira-0006.png"));
}

// F12 held down: a press every frame, or many between two frames, while
// the saves take long. Two saves run, two presses wait, the rest are
// dropped; each press kept gets its line, and the key works on afterwards.
TEST(Screenshots, AHeldKeyKeepsTheSavesInProgressBounded) {
    using screenshot::Screenshots;
    for (const bool framesBetween : {true, false}) {
        SCOPED_TRACE(framesBetween ? "a frame after each press" : "all presses before one frame");
        Queue q;
        q.gate.set(false);
        for (int i = 0; i < 200; ++i) {
            q.press(1);
            if (framesBetween) q.frame();
        }
        for (int i = 0; i < 5; ++i) q.frame();
        q.gate.waitEntered(Screenshots::kMaxSaving);
        EXPECT_EQ(q.shots->saving(), Screenshots::kMaxSaving);
        EXPECT_TRUE(q.shots->wanted());
        EXPECT_TRUE(q.lines.empty());
        q.gate.set(true);
        q.waitAll();
        EXPECT_LE(q.gate.mostInside, Screenshots::kMaxSaving);
        EXPECT_EQ(q.gate.entered, Screenshots::kMaxPromised);
        EXPECT_EQ(q.lines, savedLines(1, Screenshots::kMaxPromised));
        std::vector<std::string> files;
        for (std::uint32_t n = 1; n <= Screenshots::kMaxPromised; ++n) files.push_back(screenshot::fileName(n));
        EXPECT_EQ(filesIn(q.dir.path()), files);  // no temporary file left either

        q.press(1);
        q.waitAll();
        EXPECT_EQ(q.lines.back(), screenshot::savedLine(screenshot::fileName(Screenshots::kMaxPromised + 1)));
    }
}

// A frame makes at most a few file checks: a folder full of pictures is
// searched over several frames, and only once; the next search goes on
// from where that one ended.
TEST(Screenshots, SearchesAFewNumbersAFrameFromWhereTheLastSearchEnded) {
    using screenshot::Screenshots;
    Queue q;
    for (std::uint32_t n = 1; n <= 20; ++n) q.dir.write(screenshot::fileName(n), {'o', 'l', 'd'});
    q.press(1);
    std::uint32_t frames = 0;
    while (q.shots->wanted() && frames < 100) {
        q.frame();
        ++frames;
    }
    EXPECT_EQ(frames, (21 + Screenshots::kChecksPerFrame - 1) / Screenshots::kChecksPerFrame);
    q.waitAll();
    EXPECT_EQ(q.lines, savedLines(21, 21));

    fs::remove(q.dir.path() / "dolmira-0001.png");
    q.press(1);
    q.frame();
    EXPECT_FALSE(q.shots->wanted());  // started in its first frame
    q.waitAll();
    EXPECT_EQ(q.lines.back(), screenshot::savedLine("dolmira-0022.png"));
}

// Every number taken: the folder's line, and the next press looks again.
TEST(Screenshots, NoNumberLeftGivesTheFoldersLine) {
    Queue q(3);
    for (std::uint32_t n = 1; n <= 3; ++n) q.dir.write(screenshot::fileName(n), {'o', 'l', 'd'});
    q.press(1);
    q.waitAll();
    EXPECT_EQ(q.lines, std::vector<std::string>{screenshot::folderErrorLine(fs::current_path().string())});
    EXPECT_EQ(filesIn(q.dir.path()), (std::vector<std::string>{"dolmira-0001.png", "dolmira-0002.png",
                                                                "dolmira-0003.png"}));
    fs::remove(q.dir.path() / "dolmira-0002.png");
    q.press(1);
    q.waitAll();
    EXPECT_EQ(q.lines.back(), screenshot::savedLine("dolmira-0002.png"));
}

// Models opened by path: the pictures go beside the first one, numbered by
// what that folder holds, not the current one; its line names that folder.
TEST(Screenshots, SavedInAGivenFolderNumberedByWhatItHolds) {
    Queue q(2);
    q.dir.write("models/dolmira-0001.png", {'o', 'l', 'd'});
    q.dir.write("dolmira-0002.png", {'o', 'l', 'd'});  // in the current folder: no matter
    const std::string sep(1, platform::pathSeparator());
    q.shots->saveIn("models");
    q.press(1);
    q.waitAll();
    EXPECT_EQ(q.lines, std::vector<std::string>{screenshot::savedLine("models" + sep + "dolmira-0002.png")});
    EXPECT_EQ(contents(q.dir.path() / "models" / "dolmira-0002.png").substr(1, 3), "PNG");
    EXPECT_EQ(contents(q.dir.path() / "dolmira-0002.png"), "old");
    // Every number taken there: the folder given is named.
    q.shots->saveIn("models/");
    q.press(1);
    q.waitAll();
    EXPECT_EQ(q.lines.back(), screenshot::folderErrorLine("models/"));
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

namespace {

// A name given by the user (dolmira --output): what is there is replaced,
// whole; a folder there, or a folder that is not there, takes nothing, and
// nothing of ours is left behind.
TEST(ScreenshotSaveReplacing, ReplacesAFileAndLeavesNothingElse) {
    struct Case {
        const char* what;
        bool fileAtName, folderAtName, missingFolder;
        bool saved;
    };
    const Case cases[] = {
        {"nothing at the name", false, false, false, true},
        {"a file at the name", true, false, false, true},
        {"a folder at the name", false, true, false, false},
        {"a folder on the way that is not there", false, false, true, false},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const fs::path name = c.missingFolder ? dir.path() / "missing" / "picture.png" : dir.path() / "picture.png";
        if (c.fileAtName) dir.write("picture.png", {'o', 'l', 'd'});
        if (c.folderAtName) fs::create_directory(name);

        EXPECT_EQ(screenshot::saveReplacing(gradient(5, 3), name.string()), c.saved) << c.what;
        if (c.saved) {
            int w = 0, h = 0, channels = 0;
            stbi_uc* decoded = stbi_load(name.string().c_str(), &w, &h, &channels, 0);
            ASSERT_NE(decoded, nullptr) << c.what;
            EXPECT_EQ(std::pair(w, h), std::pair(5, 3)) << c.what;
            stbi_image_free(decoded);
        }
        if (c.folderAtName) {
            EXPECT_TRUE(fs::is_directory(name)) << c.what;
        }
        EXPECT_FALSE(fs::exists(screenshot::temporaryName(name.string()))) << c.what;
        std::size_t entries = 0;
        for (const auto& entry : fs::directory_iterator(dir.path())) {
            (void)entry;
            ++entries;
        }
        EXPECT_EQ(entries, c.saved || c.folderAtName ? 1u : 0u) << c.what;
    }
}

}  // namespace
