#include "app/capture/screenshot_files.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

#include "platform/new_file.h"
#include "platform/paths.h"

#include <zlib.h>

namespace {

// The PNG's picture data deflated by zlib at its fastest level: several times
// faster than stb_image_write's own deflate, and still tighter than it at its
// default level on rendered frames. stb frees the result with free().
unsigned char* deflateRows(unsigned char* data, int length, int* packedLength, int /*stbLevel*/) {
    if (length < 0) return nullptr;
    uLongf size = compressBound(static_cast<uLong>(length));
    auto* packed = static_cast<unsigned char*>(std::malloc(size));
    if (packed == nullptr) return nullptr;
    if (compress2(packed, &size, data, static_cast<uLong>(length), Z_BEST_SPEED) != Z_OK || size > INT_MAX) {
        std::free(packed);
        return nullptr;
    }
    *packedLength = static_cast<int>(size);
    return packed;
}

}  // namespace

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO  // the file is written here, with every error checked
#define STBIW_ZLIB_COMPRESS deflateRows
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#endif
#include "stb_image_write.h"
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace screenshot {

std::string fileName(std::uint32_t number) {
    char text[32];
    std::snprintf(text, sizeof text, "dolmira-%04u.png", static_cast<unsigned>(number));
    return text;
}

NumberSearch lowestFreeNumber(const std::function<NumberState(std::uint32_t)>& look, std::uint32_t first,
                              std::uint32_t last) {
    for (std::uint32_t number = first;; ++number) {
        const NumberState state = look(number);
        if (state == NumberState::Free) return {NumberSearch::End::Free, number};
        if (state == NumberState::Unknown) return {NumberSearch::End::Unknown, number};
        if (number >= last) return {NumberSearch::End::AllTaken, number};
    }
}

std::string temporaryName(const std::string& name) {
    return name + "." + std::to_string(platform::processId()) + ".tmp";
}

namespace {

void append(void* context, void* data, int size) {
    auto* bytes = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* begin = static_cast<const std::uint8_t*>(data);
    bytes->insert(bytes->end(), begin, begin + size);
}

enum class Written { Whole, NotOpened, Partly };

Written writeWhole(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::FILE* file = platform::createNewFile(path);
    if (file == nullptr) return Written::NotOpened;
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    written = std::fflush(file) == 0 && written;  // a full disk may only show here
    written = std::fclose(file) == 0 && written;
    return written ? Written::Whole : Written::Partly;
}

}  // namespace

namespace {

// Every row with the Sub filter (each byte less the one a pixel before):
// stb's choice row by row tries all five filters, which took longer than the
// deflating, for files of about the same size. Set before any thread saves.
[[maybe_unused]] const int kRowFilter = stbi_write_force_png_filter = 1;

// The picture as PNG bytes: RGB, rows top first; nothing for a picture whose
// pixels do not match its size.
std::optional<std::vector<std::uint8_t>> encodePng(const Picture& picture) {
    if (picture.width <= 0 || picture.height <= 0 || picture.width > INT_MAX / 4) return std::nullopt;
    const auto width = static_cast<std::size_t>(picture.width), height = static_cast<std::size_t>(picture.height);
    if (picture.rgba.size() / 4 / width != height || picture.rgba.size() != width * height * 4) return std::nullopt;
    // PNG rows go top first: row y of the file is row height - 1 - y as read.
    std::vector<std::uint8_t> rgb(width * height * 3);
    for (std::size_t y = 0; y < height; ++y) {
        const std::uint8_t* from = picture.rgba.data() + (height - 1 - y) * width * 4;
        std::uint8_t* to = rgb.data() + y * width * 3;
        for (std::size_t x = 0; x < width; ++x, from += 4, to += 3) std::copy_n(from, 3, to);
    }
    std::vector<std::uint8_t> png;
    if (!stbi_write_png_to_func(append, &png, picture.width, picture.height, 3, rgb.data(), picture.width * 3))
        return std::nullopt;
    return png;
}

}  // namespace

bool save(const Picture& picture, const std::string& name) {
    const std::optional<std::vector<std::uint8_t>> png = encodePng(picture);
    if (!png) return false;

    const std::string temporary = temporaryName(name);
    const Written written = writeWhole(temporary, *png);
    // Whatever stands at the temporary name when it cannot be made is not
    // ours to remove (remove() takes an empty folder too).
    if (written == Written::NotOpened) return false;
    if (written == Written::Partly || !platform::moveWithoutReplacing(temporary, name)) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

bool saveReplacing(const Picture& picture, const std::string& name) {
    const std::optional<std::vector<std::uint8_t>> png = encodePng(picture);
    if (!png) return false;
    const std::string temporary = temporaryName(name);
    const Written written = writeWhole(temporary, *png);
    if (written == Written::NotOpened) return false;  // see save()
    std::error_code error;
    if (written == Written::Whole) std::filesystem::rename(temporary, name, error);  // replaces, on Windows too
    if (written == Written::Partly || error) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

std::string savedLine(const std::string& name) { return "[PNG] Screenshot '" + name + "' saved"; }
std::string errorLine(const std::string& name) { return "[PNG] ERROR: Could not write '" + name + "'"; }
std::string folderErrorLine(const std::string& folder) {
    return "[PNG] ERROR: Could not find a free name in '" + folder + "'";
}

Screenshots::Screenshots(Report report, Save save, std::uint32_t lastNumber)
    : report_(std::move(report)), save_(std::move(save)), lastNumber_(std::max<std::uint32_t>(lastNumber, 1)) {}

Screenshots::~Screenshots() {
    for (auto& job : jobs_) finish(*job);
}

// The request ends with the folder's line: the folder cannot be searched, or
// every number is taken. The names are in the folder given, or else in the
// current one.
void Screenshots::refuse() {
    --requested_;
    if (!folder_.empty()) {
        report_(folderErrorLine(folder_));
        return;
    }
    report_(folderErrorLine(platform::currentDirectory().value_or(".")));
}

bool Screenshots::ready() {
    if (requested_ == 0 || jobs_.size() >= kMaxSaving) return false;
    if (found_) return true;
    if (next_ > lastNumber_) next_ = 1;  // the last number was ours: on from the start
    const std::uint32_t last = lastNumber_ - next_ < kChecksPerFrame ? lastNumber_ : next_ + (kChecksPerFrame - 1);
    const NumberSearch search = lowestFreeNumber(
        [this](std::uint32_t n) {
            for (const auto& job : jobs_)
                if (job->number == n) return NumberState::Taken;
            switch (platform::entryAt(pathOf(n))) {
            case platform::Entry::None: return NumberState::Free;
            case platform::Entry::Some: return NumberState::Taken;
            case platform::Entry::Unknown: break;
            }
            return NumberState::Unknown;
        },
        next_, last);
    switch (search.end) {
    case NumberSearch::End::Free:
        found_ = search.number;
        return true;
    case NumberSearch::End::Unknown:
        next_ = search.number;
        refuse();
        return false;
    case NumberSearch::End::AllTaken:
        if (search.number < lastNumber_) {
            next_ = search.number + 1;  // on in the next frame
        } else {
            next_ = 1;  // a later press looks again from the start
            refuse();
        }
        return false;
    }
    return false;
}

void Screenshots::start(Picture picture) {
    if (!ready()) return;
    --requested_;
    const std::uint32_t number = *found_;
    found_.reset();
    next_ = number + 1;
    auto job = std::make_unique<Job>();
    job->number = number;
    job->name = pathOf(number);
    job->picture = std::move(picture);
    Job* raw = job.get();
    try {
        raw->worker = std::thread([raw, save = save_] {
            raw->saved = save(raw->picture, raw->name);
            raw->done.store(true, std::memory_order_release);
        });
    } catch (const std::system_error&) {  // no thread to be had: the picture is lost
        report_(errorLine(raw->name));
        next_ = std::min(next_, number);
        return;
    }
    jobs_.push_back(std::move(job));
}

std::string Screenshots::pathOf(std::uint32_t number) const {
    if (folder_.empty()) return fileName(number);
    const char last = folder_.back();
    if (last == '/' || last == platform::pathSeparator()) return folder_ + fileName(number);
    return folder_ + platform::pathSeparator() + fileName(number);
}

void Screenshots::finish(Job& job) {
    job.worker.join();
    report_(job.saved ? savedLine(job.name) : errorLine(job.name));
    // A number whose picture could not be put in place is free again.
    if (!job.saved) next_ = std::min(next_, job.number);
    spare_ = std::move(job.picture.rgba);
}

void Screenshots::reportFinished() {
    while (!jobs_.empty() && jobs_.front()->done.load(std::memory_order_acquire)) {
        finish(*jobs_.front());
        jobs_.pop_front();
    }
}

void Screenshots::finishOldest() {
    if (jobs_.empty()) return;
    finish(*jobs_.front());
    jobs_.pop_front();
    reportFinished();
}

}  // namespace screenshot
