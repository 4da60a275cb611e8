/*
 * Links are followed by stat, so a link gets its target's stamp and a dangling one gives nothing.
 */
#include "platform/file_stamp.h"

#include <sys/stat.h>

#include "platform/paths.h"
#include "platform/posix/stat_stamp.h"

namespace platform {

std::optional<FileStamp> fileStamp(const std::string& path) {
    struct stat info {};
    if (stat(resolvePath(path).c_str(), &info) != 0) return std::nullopt;
    return stampOf(info);
}

}  // namespace platform
