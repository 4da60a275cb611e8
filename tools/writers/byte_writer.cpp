/*
 * Saves a finished byte buffer to disk and reports failure through the return value.
 */
#include "tools/writers/byte_writer.h"

#include <cstdio>

namespace writers {

bool writeFile(const std::string& path, const Bytes& data) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = data.empty() || std::fwrite(data.data(), 1, data.size(), file) == data.size();
    // fclose() is called first so that the file is closed even after a short write; it also
    // flushes, so a full disk may show only here.
    return std::fclose(file) == 0 && written;
}

bool writeFileIn(const std::filesystem::path& folder, const std::string& name, const Bytes& data) {
    std::error_code error;
    // An existing folder makes this return false without an error, so `error` is what gets tested.
    std::filesystem::create_directories(folder, error);
    return !error && writeFile((folder / name).string(), data);
}

}  // namespace writers
