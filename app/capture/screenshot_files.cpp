#include "app/capture/screenshot_files.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <system_error>
#include <utility>

#include "platform/new_file.h"
#include "platform/paths.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO  // the file is written here, with every error checked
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

std::optional<std::uint32_t> lowestFreeNumber(const std::function<bool(std::uint32_t)>& taken) {
    for (std::uint32_t number = 1; number <= kLastNumber; ++number) {
        if (!taken(number)) return number;
    }
    return std::nullopt;
}

std::string temporaryName(const std::string& name) { return name + ".tmp"; }

namespace {

void append(void* context, void* data, int size) {
    auto* bytes = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* begin = static_cast<const std::uint8_t*>(data);
    bytes->insert(bytes->end(), begin, begin + size);
}

enum class Written { Whole, NotOpened, Partly };

Written writeWhole(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return Written::NotOpened;
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    written = std::fflush(file) == 0 && written;  // a full disk may only show here
    written = std::fclose(file) == 0 && written;
    return written ? Written::Whole : Written::Partly;
}

}  // namespace

bool save(const Picture& picture, const std::string& name) {
    if (picture.width <= 0 || picture.height <= 0 || picture.width > INT_MAX / 4) return false;
    const auto width = static_cast<std::size_t>(picture.width), height = static_cast<std::size_t>(picture.height);
    if (picture.rgba.size() / 4 / width != height || picture.rgba.size() != width * height * 4) return false;
    // PNG rows go top first: row y of the file is row height - 1 - y as read.
    std::vector<std::uint8_t> rgb(width * height * 3);
    for (std::size_t y = 0; y < height; ++y) {
        const std::uint8_t* from = picture.rgba.data() + (height - 1 - y) * width * 4;
        std::uint8_t* to = rgb.data() + y * width * 3;
        for (std::size_t x = 0; x < width; ++x, from += 4, to += 3) std::copy_n(from, 3, to);
    }
    std::vector<std::uint8_t> png;
    if (!stbi_write_png_to_func(append, &png, picture.width, picture.height, 3, rgb.data(), picture.width * 3))
        return false;

    const std::string temporary = temporaryName(name);
    const Written written = writeWhole(temporary, png);
    // Whatever stands at the temporary name when it cannot be opened is not
    // ours to remove (remove() takes an empty folder too).
    if (written == Written::NotOpened) return false;
    if (written == Written::Partly || !platform::moveWithoutReplacing(temporary, name)) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

std::string savedLine(const std::string& name) { return "[PNG] Screenshot '" + name + "' saved"; }
std::string errorLine(const std::string& name) { return "[PNG] ERROR: Could not write '" + name + "'"; }

Screenshots::Screenshots(Report report) : report_(std::move(report)) {}

Screenshots::~Screenshots() {
    for (auto& job : jobs_) finish(*job);
}

void Screenshots::start(Picture picture) {
    if (requested_ == 0) return;
    --requested_;
    const auto number = lowestFreeNumber([this](std::uint32_t n) {
        for (const auto& job : jobs_)
            if (job->number == n) return true;
        return platform::entryExists(pathOf(n));
    });
    if (!number) {
        report_(errorLine(pathOf(kLastNumber + 1)));
        return;
    }
    auto job = std::make_unique<Job>();
    job->number = *number;
    job->name = pathOf(*number);
    job->picture = std::move(picture);
    Job* raw = job.get();
    try {
        raw->worker = std::thread([raw] {
            raw->saved = save(raw->picture, raw->name);
            raw->done.store(true, std::memory_order_release);
        });
    } catch (const std::system_error&) {  // no thread to be had: the picture is lost
        report_(errorLine(raw->name));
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
    spare_ = std::move(job.picture.rgba);
}

void Screenshots::reportFinished() {
    while (!jobs_.empty() && jobs_.front()->done.load(std::memory_order_acquire)) {
        finish(*jobs_.front());
        jobs_.pop_front();
    }
}

}  // namespace screenshot
