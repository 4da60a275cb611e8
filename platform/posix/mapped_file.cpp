#include "platform/mapped_file.h"

#include <algorithm>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/paths.h"

namespace platform {

MappedFile::MappedFile(const std::string& path) {
    // Without O_NONBLOCK, opening a named pipe waits for a writer. The type
    // is checked on the descriptor itself, so nothing can be put in the
    // entry's place between the check and the mapping; only regular files
    // (symbolic links followed) are taken. O_NONBLOCK stays set: nothing
    // read()s from the descriptor, and it means nothing to mmap.
    fd_ = open(resolvePath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0) {
        status_ = Status::OpenFailed;
        return;
    }
    struct stat info {};
    if (fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
        status_ = Status::OpenFailed;
        return;
    }
    if (info.st_size == 0) {
        status_ = Status::Empty;
        return;
    }
    void* view = mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd_, 0);
    if (view == MAP_FAILED) {
        status_ = Status::MapFailed;
        return;
    }
    data_ = static_cast<const unsigned char*>(view);
    size_ = static_cast<std::size_t>(info.st_size);
    status_ = Status::Mapped;
}

void MappedFile::release(std::size_t from, std::size_t to) const {
    if (data_ == nullptr) return;
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t first = (from + page - 1) / page * page;
    const std::size_t last = std::min(to, size_) / page * page;
    // The mapping is private and never written, so dropped pages come back
    // from the file when read again.
    if (first < last) madvise(const_cast<unsigned char*>(data_) + first, last - first, MADV_DONTNEED);
}

MappedFile::~MappedFile() {
    if (data_ != nullptr) munmap(const_cast<unsigned char*>(data_), size_);
    if (fd_ >= 0) close(fd_);
}

}  // namespace platform
