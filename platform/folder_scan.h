// A folder read a few entries at a time, each matching entry with its file
// stamp, so that a caller can spread the reading of a large folder over
// many short steps.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_stamp.h"

namespace platform {

struct StampedEntry {
    std::string name;  // as the system reports it, no folder part
    FileStamp stamp;
    bool isDirectory = false;
};

class FolderScan {
public:
    // Opens `folder`; a folder that cannot be read gives no entries.
    explicit FolderScan(const std::string& folder);
    ~FolderScan();
    FolderScan(const FolderScan&) = delete;
    FolderScan& operator=(const FolderScan&) = delete;

    // Reads at most `count` further entries of the folder and appends those
    // whose names end in one of `extensions` (ASCII case ignored) to `out`,
    // with their stamps; an entry whose stamp cannot be read is left out.
    // Only the matching entries are stamped. Returns false once the folder
    // has no more entries.
    bool next(std::size_t count, const std::vector<std::string>& extensions, std::vector<StampedEntry>& out);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace platform
