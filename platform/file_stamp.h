// What tells one version of a file from the next without reading it: its
// modification time and size.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

struct FileStamp {
    std::int64_t modified = 0;  // in the system's own units (nanoseconds, or 100 ns on Windows)
    std::uint64_t size = 0;
    bool operator==(const FileStamp&) const = default;
};

// The stamp of the entry at `path` (resolved with resolvePath), or nothing
// when the system cannot tell it. Never opens the entry, so a named pipe or
// a device answers at once.
std::optional<FileStamp> fileStamp(const std::string& path);

}  // namespace platform
