/*
 * Reads a file's size and last write time by name, joining the 32-bit halves Windows reports; the
 * time stays in 100-nanosecond units, and a failed query gives nullopt.
 */
#include "platform/file_stamp.h"

#include <windows.h>

namespace platform {

std::optional<FileStamp> fileStamp(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA info{};
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &info)) return std::nullopt;
    const auto modified = (static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
                          info.ftLastWriteTime.dwLowDateTime;
    const auto size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    return FileStamp{static_cast<std::int64_t>(modified), size};
}

}  // namespace platform
