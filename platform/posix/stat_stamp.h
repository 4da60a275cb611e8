// A file's stamp from what stat reports of it, for the POSIX stamp readers.
#pragma once

#include <sys/stat.h>

#include <cstdint>

#include "platform/file_stamp.h"

namespace platform {

inline FileStamp stampOf(const struct stat& info) {
    return FileStamp{static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec,
                     static_cast<std::uint64_t>(info.st_size)};
}

}  // namespace platform
