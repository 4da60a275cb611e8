// A stand-in for the POSIX MappedFile, linked only into the fuzz targets and
// their replays. It copies the file into fresh pages placed so that the last
// byte of the file is the last byte before an inaccessible page: a read one
// byte past the end faults at once, whoever makes it (our code, GLU or Mesa,
// which AddressSanitizer does not see into). A real mapping would hide such
// reads in the zero-filled rest of its last page.
#include "platform/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/paths.h"

namespace platform {

namespace {

std::size_t pageSize() { return static_cast<std::size_t>(sysconf(_SC_PAGESIZE)); }

std::size_t roundUpToPages(std::size_t bytes) {
    const std::size_t page = pageSize();
    return (bytes + page - 1) / page * page;
}

}  // namespace

MappedFile::MappedFile(const std::string& path) {
    fd_ = open(resolvePath(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) {
        status_ = Status::OpenFailed;
        return;
    }
    struct stat info {};
    if (fstat(fd_, &info) != 0 || S_ISDIR(info.st_mode)) {
        status_ = Status::OpenFailed;
        return;
    }
    if (info.st_size == 0) {
        status_ = Status::Empty;
        return;
    }
    const std::size_t size = static_cast<std::size_t>(info.st_size);
    const std::size_t readable = roundUpToPages(size);
    void* base = mmap(nullptr, readable + pageSize(), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED) {
        status_ = Status::MapFailed;
        return;
    }
    unsigned char* pages = static_cast<unsigned char*>(base);
    unsigned char* data = pages + (readable - size);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = read(fd_, data + done, size - done);
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
    }
    if (done != size || mprotect(pages + readable, pageSize(), PROT_NONE) != 0 ||
        mprotect(pages, readable, PROT_READ) != 0) {
        munmap(base, readable + pageSize());
        status_ = Status::MapFailed;
        return;
    }
    mappingHandle_ = base;  // the whole allocation, guard page included
    data_ = data;
    size_ = size;
    status_ = Status::Mapped;
}

MappedFile::~MappedFile() {
    if (mappingHandle_ != nullptr) munmap(mappingHandle_, roundUpToPages(size_) + pageSize());
    if (fd_ >= 0) close(fd_);
}

}  // namespace platform
