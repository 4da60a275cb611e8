// A bounded reader over the bytes of one model file, with the position,
// failed and end-of-file behaviour the chunk walk is written against: a read
// that wants more bytes than remain moves to the end and leaves the stream
// failed; a failed stream reports position -1 and ignores
// seeks. Lists come out as views of whole records, never of more records than
// the bytes left can hold, so callers copy each list once into an array of
// its final size. The stream remembers how far reads have gone, apart from
// where seeks have moved it, so that a walk can go back over bytes it only
// skipped and never over bytes it read. Over a file, the bytes are read a
// window at a time as the walk comes to them.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>

#include "model/model_types.h"
#include "platform/file_window.h"

static_assert(std::endian::native == std::endian::little,
              "model files are little-endian and are read with plain copies");

class ChunkStream {
public:
    // Positions in model files are signed 32-bit numbers: bytes beyond the
    // largest such position are not part of the stream.
    ChunkStream(const unsigned char* data, std::size_t size)
        : data_(data), size_(std::min<std::size_t>(size, std::numeric_limits<std::int32_t>::max())), held_(size_) {}
    // Over a file read a window at a time. A file cut while it is read ends
    // where it now ends, as if it had been that short from the start.
    explicit ChunkStream(platform::FileWindow& file)
        : data_(nullptr), size_(std::min<std::size_t>(file.size(), std::numeric_limits<std::int32_t>::max())), file_(&file) {}

    // The position, or -1 once a read has failed.
    std::int64_t tell() const { return failed_ ? -1 : static_cast<std::int64_t>(pos_); }
    // Just past the last byte any read has taken (a seek reads nothing).
    std::int64_t furthestRead() const { return static_cast<std::int64_t>(furthest_); }
    std::size_t position() const { return pos_; }
    std::size_t size() const { return size_; }
    std::size_t remaining() const { return size_ - pos_; }
    bool failed() const { return failed_; }
    // A read has met the end of the bytes (reading exactly up to it has not).
    bool eof() const { return eof_; }

    // Moves to `to`, or to the end when `to` lies past it; nothing once failed.
    void seek(std::int64_t to) {
        if (failed_) return;
        pos_ = to < 0 ? 0 : std::min(static_cast<std::size_t>(to), size_);
        eof_ = false;
    }

    // Copies `n` bytes to `out`; false, failed and at the end when fewer remain.
    bool read(void* out, std::size_t n) {
        if (n == 0 && !failed_) return true;
        const unsigned char* bytes = failed_ || n > remaining() ? nullptr : at(n);
        if (bytes == nullptr) {
            fail();
            return false;
        }
        std::memcpy(out, bytes, n);
        advance(n);
        return true;
    }
    template <typename T>
    bool read(T& value) {
        return read(&value, sizeof value);
    }

    // A chunk header: u16 id, u32 length. False (and failed) when not all six
    // bytes remain.
    bool readHeader(ChunkHeader& header) {
        unsigned char bytes[6];
        if (!read(bytes, sizeof bytes)) return false;
        std::memcpy(&header.id, bytes, 2);
        std::memcpy(&header.length, bytes + 2, 4);
        return true;
    }

    // The next byte, or -1 (and failed) at the end.
    int byte() {
        const unsigned char* c = failed_ || pos_ == size_ ? nullptr : at(1);
        if (c == nullptr) {
            fail();
            return -1;
        }
        advance(1);
        return *c;
    }

    // The bytes of up to `count` records of `recordSize` bytes: all of them
    // when they fit, otherwise the whole records that remain, after which the
    // stream is failed. Callers divide the span's size by `recordSize`. The
    // view holds until the stream's next read.
    std::span<const unsigned char> records(std::size_t count, std::size_t recordSize) {
        if (failed_) return {};
        // A file found shorter than its size shortens the stream: once more.
        for (;;) {
            const std::size_t taken = std::min(count, remaining() / recordSize);
            const unsigned char* bytes = taken == 0 ? nullptr : at(taken * recordSize);
            if (bytes == nullptr && taken > 0) continue;
            const std::span<const unsigned char> view(bytes, taken * recordSize);
            advance(taken * recordSize);
            if (taken < count) fail();
            return view;
        }
    }

    // How deeply the walk has nested on this stream; the walk keeps it so that
    // no file can make it recurse without bound.
    int depth = 0;

private:
    // The `n` bytes from the position on, n > 0 and within size_; null when
    // the file turns out to end sooner, which then becomes the stream's end.
    const unsigned char* at(std::size_t n) {
        if (pos_ >= start_ && pos_ + n <= start_ + held_) return data_ + (pos_ - start_);
        if (file_ == nullptr) return nullptr;
        const std::span<const unsigned char> view = file_->bytes(pos_, std::max(n, kReadAhead));
        data_ = view.data();
        start_ = pos_;
        held_ = view.size();
        if (held_ >= n) return data_;
        size_ = pos_ + held_;
        return nullptr;
    }
    void advance(std::size_t n) {
        pos_ += n;
        furthest_ = std::max(furthest_, pos_);
    }
    void fail() {
        failed_ = true;
        eof_ = true;
        pos_ = size_;
        furthest_ = std::max(furthest_, size_);
    }

    // A window asked for holds at least this much, so that small reads do
    // not each go to the file.
    static constexpr std::size_t kReadAhead = std::size_t{64} << 10;

    const unsigned char* data_;  // the bytes from start_ on, held_ of them
    std::size_t size_;
    std::size_t start_ = 0, held_ = 0;
    std::size_t pos_ = 0;
    std::size_t furthest_ = 0;
    platform::FileWindow* file_ = nullptr;
    bool failed_ = false;
    bool eof_ = false;
};
