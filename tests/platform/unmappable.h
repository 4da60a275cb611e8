// Something that opens for reading like a file but has no bytes to map: the
// mapping's third failure, which an ordinary file never gives.
#pragma once

#include <string>

class UnmappableFile {
public:
    UnmappableFile();
    ~UnmappableFile();
    UnmappableFile(const UnmappableFile&) = delete;
    UnmappableFile& operator=(const UnmappableFile&) = delete;

    // Empty when this system offers no such thing.
    const std::string& path() const { return path_; }

private:
    std::string path_;
    [[maybe_unused]] void* handle_ = nullptr;  // used where the system needs a handle open
};
