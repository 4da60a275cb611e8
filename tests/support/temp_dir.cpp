#include "tests/support/temp_dir.h"

#include <cstdlib>
#include <string>

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "dolmira-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::write(const std::string& relative, const writers::Bytes& data) const {
    const std::filesystem::path full = path_ / relative;
    std::filesystem::create_directories(full.parent_path());
    if (!writers::writeFile(full.string(), data)) std::abort();
    return full.string();
}

ScopedCurrentDirectory::ScopedCurrentDirectory(const std::filesystem::path& to)
    : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(to);
}

ScopedCurrentDirectory::~ScopedCurrentDirectory() { std::filesystem::current_path(previous_); }
