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

// What a check of a number's file name says: free, taken, or not known (the
// check itself failed).
enum class NumberState { Free, Taken, Unknown };

// Where a search for a free number ended: at the first number found free, at
// the first whose check failed, or with every number checked taken (`number`
// is then the last).
struct NumberSearch {
    enum class End { Free, Unknown, AllTaken };
    End end;
    std::uint32_t number;
};

// Checks the numbers from `first` to `last` (first <= last) in turn until
// one is free or cannot be told.
NumberSearch lowestFreeNumber(const std::function<NumberState(std::uint32_t)>& look, std::uint32_t first,
                              std::uint32_t last);
inline constexpr std::uint32_t kLastNumber = 99999999;

// The name a picture is written under before it takes its own: of this
// process alone, so that two viewers saving in one folder never share one.
std::string temporaryName(const std::string& name);

// Writes `picture` as an RGB PNG (top row first) to a new file at
// temporaryName(name), made only where nothing is (a link there is not
// followed), then moves it to `name` unless something is there by then.
// True once `name` holds the complete file; on failure the temporary file
// is removed and nothing is left under `name`.
bool save(const Picture& picture, const std::string& name);

// The same for a name given by the user (dolmira --output): what is at
// `name` is replaced, in one step, once the picture is whole.
bool saveReplacing(const Picture& picture, const std::string& name);

std::string savedLine(const std::string& name);
std::string errorLine(const std::string& name);
// When no name can be found for a picture in `folder`.
std::string folderErrorLine(const std::string& folder);

// F12's requests and the saves they started. Used from the main thread
// only; the workers touch nothing but their own job.
//
// Bounded however fast the presses come (a held key repeats about 30 times
// a second, and a large window's save holds some 20 MB for almost half a
// second): at most kMaxSaving saves run at once, and presses wait for one
// of them to end, but only as long as fewer than kMaxPromised pictures are
// saving or waiting; a press beyond that, a held key's repeat, is dropped.
// Each press kept gets its console line. The numbers are searched from
// where the last search ended, a few file checks in a frame.
class Screenshots {
public:
    using Report = std::function<void(const std::string&)>;
    using Save = std::function<bool(const Picture&, const std::string&)>;
    static constexpr std::size_t kMaxSaving = 2;
    static constexpr std::size_t kMaxPromised = 4;
    static constexpr std::uint32_t kChecksPerFrame = 8;

    // `save` writes one picture, on a worker thread; numbers go up to `lastNumber`.
    explicit Screenshots(Report report, Save save = screenshot::save, std::uint32_t lastNumber = kLastNumber);
    ~Screenshots();  // waits for the saves in progress and reports them
    Screenshots(const Screenshots&) = delete;
    Screenshots& operator=(const Screenshots&) = delete;

    // The folder the pictures go into, named in their lines with the file
    // name after a separator; empty (at first): the current folder, the
    // lines naming the file alone.
    void saveIn(std::string folder) { folder_ = std::move(folder); }

    // One more picture wanted, each of a frame of its own; dropped when
    // kMaxPromised pictures are saving or waiting already.
    void request() {
        if (jobs_.size() + requested_ < kMaxPromised) ++requested_;
    }
    bool wanted() const { return requested_ > 0; }
    // Called by a frame while a picture is wanted: once a save may start,
    // looks for its number with at most kChecksPerFrame file checks. True
    // when the number is found: the frame then reads its picture for start().
    // A check that fails, or no number left, ends the request with
    // folderErrorLine; the next search starts there again.
    bool ready();
    // Takes one request and saves `picture` on a worker thread under the
    // number ready() found, neither on disk nor held by a save in progress.
    void start(Picture picture);
    // Reports the saves that have finished, in the order they were started.
    void reportFinished();
    // Waits for the oldest save in progress, then reports the finished ones.
    void finishOldest();
    bool busy() const { return !jobs_.empty(); }
    std::size_t saving() const { return jobs_.size(); }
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
    void refuse();
    std::string pathOf(std::uint32_t number) const;

    Report report_;
    Save save_;
    std::string folder_;
    std::uint32_t lastNumber_;
    std::size_t requested_ = 0;
    std::uint32_t next_ = 1;             // where the next search starts
    std::optional<std::uint32_t> found_;  // the number ready() found
    std::deque<std::unique_ptr<Job>> jobs_;
    std::vector<std::uint8_t> spare_;
};

}  // namespace screenshot
