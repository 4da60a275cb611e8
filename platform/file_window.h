// A file read a window at a time into memory the object reuses, for a reader
// that goes through a large file once from its start: it holds a window of
// the file rather than all of it, and reads into memory it already has
// rather than into fresh pages that the system must first clear.
//
// Opening follows FileBytes: only a regular file on disk, never waiting on
// anything else. The handle stays open until the object goes. The first
// window is read at once, so a file cut between the size taken and its first
// read is Empty or short from the start, as FileBytes has it; a file cut
// later gives fewer bytes where it now ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/file_bytes.h"

namespace platform {

class FileWindow {
public:
    using Status = FileBytes::Status;
    static constexpr std::size_t kMostBytes = FileBytes::kMostBytes;
    static constexpr std::size_t kWindowBytes = std::size_t{4} << 20;

    explicit FileWindow(const std::string& path);
    ~FileWindow();
    FileWindow(const FileWindow&) = delete;
    FileWindow& operator=(const FileWindow&) = delete;

    Status status() const { return status_; }
    // The file's size as taken at opening, at most kMostBytes; 0 unless Read.
    std::size_t size() const { return status_ == Status::Read ? size_ : 0; }

    // The bytes from `from` on, `n` of them, or fewer where the file ends
    // sooner (cut meanwhile) or cannot be read there. The view holds until
    // the next call.
    std::span<const unsigned char> bytes(std::size_t from, std::size_t n);

private:
    // Takes the file's `length` as found at opening and reads the first
    // window, setting the status by what came.
    void readFirst(std::uint64_t length);
    // Reads from `from` on into a window of at least `n` bytes (fewer at the
    // file's end): what readAt gave, -1 also when there is no memory for it.
    std::int64_t fill(std::size_t from, std::size_t n);
    // The system's read of `n` bytes at `from` into `out`: the bytes read
    // (fewer at the file's end), or -1 after an error.
    std::int64_t readAt(std::size_t from, unsigned char* out, std::size_t n);

    Status status_ = Status::OpenFailed;
    std::intptr_t handle_ = -1;  // the descriptor or HANDLE, -1 when none
    std::size_t size_ = 0;
    std::unique_ptr<unsigned char[]> window_;  // exactly the bytes held
    std::size_t allocated_ = 0;                // window_'s length
    std::size_t start_ = 0, held_ = 0;         // the window is [start_, start_ + held_)
};

}  // namespace platform
