// A file read whole with pread into anonymous pages of its own. The pages are
// not zeroed by us (the system hands them out zeroed, and pread fills them);
// the fuzz builds place them before an inaccessible page by renaming mmap and
// munmap (fuzz/guarded_posix_file_bytes.cpp).
#include "platform/file_bytes.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/paths.h"

namespace platform {

namespace {

constexpr std::size_t kLargePage = std::size_t{2} << 20;  // x86-64's and arm64's usual large page

// Reads from `fd` into `out` until `wanted` bytes, the file's end or an
// error; the bytes read, or -1 after an error.
std::int64_t readUpTo(int fd, unsigned char* out, std::size_t wanted) {
    std::size_t done = 0;
    while (done < wanted) {
        const ssize_t got = pread(fd, out + done, wanted - done, static_cast<off_t>(done));
        if (got > 0) {
            done += static_cast<std::size_t>(got);
        } else if (got == 0) {
            break;  // the file ends before its size: it was cut meanwhile
        } else if (errno != EINTR) {
            return -1;
        }
    }
    return static_cast<std::int64_t>(done);
}

}  // namespace

FileBytes::FileBytes(const std::string& path, std::size_t most) {
    // Without O_NONBLOCK, opening a named pipe waits for a writer. The type
    // is checked on the descriptor itself, so nothing can be put in the
    // entry's place between the check and the read; only regular files
    // (symbolic links followed) are taken, and for those O_NONBLOCK changes
    // nothing.
    const int fd = open(resolvePath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        status_ = Status::OpenFailed;
        return;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        status_ = Status::OpenFailed;
    } else if (info.st_size <= 0 || most == 0) {
        status_ = Status::Empty;
    } else {
        const std::size_t wanted = static_cast<std::size_t>(
            std::min<std::uint64_t>(static_cast<std::uint64_t>(info.st_size), std::min(most, kMostBytes)));
        void* pages = mmap(nullptr, wanted, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (pages == MAP_FAILED) {
            status_ = Status::ReadFailed;
        } else {
            data_ = static_cast<unsigned char*>(pages);
            reserved_ = wanted;
            // Large pages where the system gives them on request: a fault per
            // 2 MB instead of per 4 KB, which on a large model is a good part
            // of the cost of reading it (the guarded fuzz copy ignores this).
            if (wanted >= kLargePage) madvise(pages, wanted, MADV_HUGEPAGE);
            const std::int64_t got = readUpTo(fd, data_, wanted);
            size_ = got > 0 ? static_cast<std::size_t>(got) : 0;
            status_ = got < 0 ? Status::ReadFailed : got == 0 ? Status::Empty : Status::Read;
        }
    }
    close(fd);
}

FileBytes::~FileBytes() {
    if (data_ != nullptr) munmap(data_, reserved_);
}

}  // namespace platform
