// What both systems share: the window's filling. A window is allocated at
// exactly the size read, so a reader going past it is caught where memory
// checks run; the allocator hands the same memory back for the next one.
#include "platform/file_window.h"

#include <algorithm>
#include <new>

namespace platform {

void FileWindow::readFirst(std::uint64_t length) {
    if (length == 0) {
        status_ = Status::Empty;
        return;
    }
    size_ = static_cast<std::size_t>(std::min<std::uint64_t>(length, kMostBytes));
    status_ = Status::Read;  // for fill
    const std::int64_t got = fill(0, std::min(size_, kWindowBytes));
    status_ = got < 0 ? Status::ReadFailed : got == 0 ? Status::Empty : Status::Read;
}

std::span<const unsigned char> FileWindow::bytes(std::size_t from, std::size_t n) {
    if (status_ != Status::Read || from >= size_) return {};
    n = std::min(n, size_ - from);
    if (from < start_ || from + n > start_ + held_) fill(from, n);
    if (from < start_ || from >= start_ + held_) return {};
    return {window_.get() + (from - start_), std::min(n, start_ + held_ - from)};
}

std::int64_t FileWindow::fill(std::size_t from, std::size_t n) {
    const std::size_t wanted = std::min(std::max(n, kWindowBytes), size_ - from);
    start_ = from;
    held_ = 0;
    // The same memory again while windows are of one size, as all but the
    // last and the longest lists' are: the heap keeps no trail of them.
    if (!window_ || allocated_ != wanted) {
        window_.reset();
        allocated_ = 0;
        window_.reset(new (std::nothrow) unsigned char[wanted]);
        if (!window_) return -1;
        allocated_ = wanted;
    }
    const std::int64_t got = readAt(from, window_.get(), wanted);
    if (got <= 0) return got;
    held_ = static_cast<std::size_t>(got);
    if (held_ < wanted) {
        // Cut meanwhile: a copy of exactly what there is.
        std::unique_ptr<unsigned char[]> rest = std::make_unique<unsigned char[]>(held_);
        std::copy_n(window_.get(), held_, rest.get());
        window_ = std::move(rest);
        allocated_ = held_;
    }
    return got;
}

}  // namespace platform
