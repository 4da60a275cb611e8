// Read-only access to all bytes of one file through a memory mapping.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

class MappedFile {
public:
    enum class Status { Mapped, OpenFailed, Empty, MapFailed };

    // Opens and maps `path` (resolved with resolvePath). The mapping, and any
    // handle taken on the way, is released by the destructor on every path.
    // Opening never waits: anything but a regular file on disk (a folder, a
    // named pipe, a socket, a device, also behind a symbolic link) is
    // OpenFailed.
    explicit MappedFile(const std::string& path);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    Status status() const { return status_; }
    // Null and 0 unless status() is Mapped.
    const unsigned char* data() const { return data_; }
    std::size_t size() const { return size_; }

    // Lets the system take back the pages that lie wholly inside the bytes
    // [from, to): a reader that is done with them keeps its memory to what
    // it still needs. Reading them again brings the file's bytes back.
    void release(std::size_t from, std::size_t to) const;

private:
    Status status_ = Status::OpenFailed;
    const unsigned char* data_ = nullptr;
    std::size_t size_ = 0;
    void* fileHandle_ = nullptr;     // Win32 file handle
    void* mappingHandle_ = nullptr;  // Win32 mapping handle
    int fd_ = -1;                    // POSIX descriptor
};

}  // namespace platform
