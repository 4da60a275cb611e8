// Something that opens for reading like a file on disk but holds fewer bytes
// than its size says: what a reader meets when a file is cut while it reads.
#pragma once

#include <string>

class ShortFile {
public:
    ShortFile();
    ~ShortFile();
    ShortFile(const ShortFile&) = delete;
    ShortFile& operator=(const ShortFile&) = delete;

    // Empty when this system offers no such thing.
    const std::string& path() const { return path_; }

private:
    std::string path_;
};
