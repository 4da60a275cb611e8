// Screenshots without GL: the numbered file names, the PNG written under a
// temporary name and moved into place, and the saves in progress, each on a
// worker thread of its own so that the walk goes on while it encodes. The
// frame's pixels are read in frame_readback.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace screenshot {

// A picture as glReadPixels hands it over: RGBA, bottom row first. The
// alpha byte is not saved; RGBA is read because GL serves it far faster than
// RGB (a frame's delay, see bench/screenshot_bench).
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

// "dolmira-0001.png": the number in four digits, or more when it needs them.
std::string fileName(std::uint32_t number);

// The lowest number from 1 up that `taken` does not claim, or nothing when
// every number up to kLastNumber is taken.
inline constexpr std::uint32_t kLastNumber = 99999999;
std::optional<std::uint32_t> lowestFreeNumber(const std::function<bool(std::uint32_t)>& taken);

// The name a picture is written under before it takes its own.
std::string temporaryName(const std::string& name);

// Writes `picture` as an RGB PNG (top row first) to temporaryName(name), then
// moves it to `name` unless something is there by then. True once `name`
// holds the complete file; on failure the temporary file is removed and
// nothing is left under `name`.
bool save(const Picture& picture, const std::string& name);

std::string savedLine(const std::string& name);
std::string errorLine(const std::string& name);

// F12's requests and the saves they started. Used from the main thread
// only; the workers touch nothing but their own job.
class Screenshots {
public:
    using Report = std::function<void(const std::string&)>;
    explicit Screenshots(Report report);
    ~Screenshots();  // waits for the saves in progress and reports them
    Screenshots(const Screenshots&) = delete;
    Screenshots& operator=(const Screenshots&) = delete;

    // The folder the pictures go into, named in their lines with the file
    // name after a separator; empty (at first): the current folder, the
    // lines naming the file alone.
    void saveIn(std::string folder) { folder_ = std::move(folder); }

    // One more picture wanted: one per key press, each of a frame of its own.
    void request() { ++requested_; }
    bool wanted() const { return requested_ > 0; }
    // Takes one request and saves `picture` on a worker thread, under the
    // lowest number neither on disk nor held by a save in progress.
    void start(Picture picture);
    // Reports the saves that have finished, in the order they were started.
    void reportFinished();
    bool busy() const { return !jobs_.empty(); }
    // The pixel storage of the last finished save, for the next picture:
    // memory the system has already handed out is far quicker to fill than
    // fresh pages, and filling it is what the press's frame waits for.
    std::vector<std::uint8_t> takeSpareStorage() { return std::move(spare_); }

private:
    struct Job {
        std::uint32_t number = 0;
        std::string name;
        Picture picture;  // read by the worker only, until `done`
        std::atomic<bool> done{false};
        bool saved = false;  // written by the worker before `done`
        std::thread worker;
    };
    void finish(Job& job);
    std::string pathOf(std::uint32_t number) const;

    Report report_;
    std::string folder_;
    unsigned requested_ = 0;
    std::deque<std::unique_ptr<Job>> jobs_;
    std::vector<std::uint8_t> spare_;
};

}  // namespace screenshot
