// A fresh temporary folder per test, removed with everything in it.
#pragma once

#include <filesystem>
#include <string>

#include "tools/writers/byte_writer.h"

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Writes `data` to `relative` below the folder, creating folders on the way.
    std::string write(const std::string& relative, const writers::Bytes& data) const;

private:
    std::filesystem::path path_;
};

// Changes the current directory for the life of the object.
class ScopedCurrentDirectory {
public:
    explicit ScopedCurrentDirectory(const std::filesystem::path& to);
    ~ScopedCurrentDirectory();

private:
    std::filesystem::path previous_;
};
