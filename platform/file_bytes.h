// The bytes of one file, read whole into memory the object owns.
//
// Files are read, not mapped: another program may cut or rewrite a model or
// a map while it is parsed or decoded (an exporter saving in place), and a
// mapping would then end the process on its next read of a page that is
// gone. A copy can only be short or hold a mix of old and new bytes, which
// the bounded readers turn into their own ERROR or WARNING lines.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

class FileBytes {
public:
    enum class Status { Read, OpenFailed, Empty, ReadFailed };

    // No reader here takes a position past a signed 32-bit number (the model
    // files' chunk lengths), and no map the decoders accept is that large:
    // bytes beyond it are left unread.
    static constexpr std::size_t kMostBytes = 0x7FFFFFFF;

    // Opens `path` (resolved with resolvePath) and reads up to `most` bytes,
    // as many as the file's size says it holds. Opening never waits:
    // anything but a regular file on disk (a folder, a named pipe, a socket,
    // a device, also behind a symbolic link) is OpenFailed. The handle is
    // closed before the constructor returns.
    //
    // A file that ends before its size (it was cut meanwhile) gives the bytes
    // read up to its end: Read with that smaller size, or Empty when none
    // were left. ReadFailed: no memory for the size, or the system reported
    // an error while reading.
    explicit FileBytes(const std::string& path, std::size_t most = kMostBytes);
    ~FileBytes();
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;

    Status status() const { return status_; }
    // Null and 0 unless status() is Read.
    const unsigned char* data() const { return status_ == Status::Read ? data_ : nullptr; }
    std::size_t size() const { return status_ == Status::Read ? size_ : 0; }

private:
    Status status_ = Status::OpenFailed;
    unsigned char* data_ = nullptr;
    std::size_t size_ = 0;      // bytes read
    std::size_t reserved_ = 0;  // bytes set aside for them
};

}  // namespace platform
