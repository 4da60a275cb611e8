// The fuzz builds compile platform/posix/file_bytes.cpp with mmap and munmap
// renamed to the functions below (guarded_posix_file_bytes.cpp). The pages a
// file is read into are placed so that its last byte is the last byte before
// an inaccessible page: a read one byte past the end faults at once, whoever
// makes it (our code, or GLU and Mesa, which AddressSanitizer does not see
// into). Whole pages of its own would hide such reads in the zeros after the
// file's last byte.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <map>

namespace {

std::size_t pageSize() { return static_cast<std::size_t>(sysconf(_SC_PAGESIZE)); }

std::size_t roundUpToPages(std::size_t bytes) {
    const std::size_t page = pageSize();
    return (bytes + page - 1) / page * page;
}

struct Allocation {
    void* base;
    std::size_t length;  // readable pages and the guard page
};

// Handed-out data address -> the allocation it lies in.
std::map<const void*, Allocation>& allocations() {
    static std::map<const void*, Allocation> live;
    return live;
}

}  // namespace

extern "C" void* fuzz_guarded_mmap(void*, std::size_t length, int, int, int, off_t) {
    if (length == 0) return MAP_FAILED;
    const std::size_t readable = roundUpToPages(length);
    const std::size_t total = readable + pageSize();
    void* base = mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED) return MAP_FAILED;
    unsigned char* pages = static_cast<unsigned char*>(base);
    if (mprotect(pages + readable, pageSize(), PROT_NONE) != 0) {
        munmap(base, total);
        return MAP_FAILED;
    }
    unsigned char* data = pages + (readable - length);
    allocations()[data] = {base, total};
    return data;
}

extern "C" int fuzz_guarded_munmap(void* data, std::size_t) {
    const auto found = allocations().find(data);
    if (found == allocations().end()) return -1;
    const int result = munmap(found->second.base, found->second.length);
    allocations().erase(found);
    return result;
}
