#include "platform/file_stamp.h"

#include <sys/stat.h>

#include "platform/paths.h"

namespace platform {

std::optional<FileStamp> fileStamp(const std::string& path) {
    struct stat info {};
    if (stat(resolvePath(path).c_str(), &info) != 0) return std::nullopt;
    return FileStamp{static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec,
                     static_cast<std::uint64_t>(info.st_size)};
}

}  // namespace platform
