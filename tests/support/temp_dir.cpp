/*
 * Gives a test its own folder to write files in, and a guard that switches the current directory
 * and later restores it. Running out of name attempts, or a failed file write, aborts the process.
 */
#include "tests/support/temp_dir.h"

#include <cstdlib>
#include <random>
#include <string>

// create_directory creates or reports an existing folder atomically, which is
// all mkdtemp gives, and exists on every system.
TempDir::TempDir() {
    static std::mt19937_64 names{std::random_device{}()};
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path candidate = base / ("dolmira-test-" + std::to_string(names() % 1000000000));
        std::error_code error;
        // A folder that already exists gives false, so a taken name leads to another attempt.
        if (std::filesystem::create_directory(candidate, error)) {
            path_ = candidate;
            return;
        }
    }
    std::abort();
}

TempDir::~TempDir() {
    // With an error_code a failed removal is dropped; the throwing overload would end the process
    // from inside a destructor.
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
