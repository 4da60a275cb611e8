// Many paths looked up as resolvePath looks them up (any letter case on
// POSIX), with each folder read at most once: the names of a folder, once
// read, are kept for the life of the lookup, and a folder is read a few
// entries at a time, so that a caller asking about hundreds of missing files
// in a folder of thousands can spread the reading over short steps. On
// Windows the system itself ignores case, and no folder is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

class PathLookup {
public:
    PathLookup();
    ~PathLookup();
    PathLookup(const PathLookup&) = delete;
    PathLookup& operator=(const PathLookup&) = delete;

    struct Answer {
        enum class Kind {
            Found,         // `path` is the name to open, as resolvePath gives it
            Missing,       // nothing at the path, in any letter case
            FolderUnread,  // `path` is a folder whose names are needed: read it, then ask again
        };
        Kind kind;
        std::string path;
    };
    // What is at `path`. Found also when the check itself fails (an entry
    // that may be there, as entryAt's Unknown).
    Answer find(const std::string& path);

    // Reads at most `count` further entries of `folder` (as FolderUnread
    // named it); false once the whole folder is read, or cannot be.
    bool read(const std::string& folder, std::size_t count);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// How many folders were read to match a name ignoring case, by resolvePath
// or a PathLookup, since the program began: what a caller looking up many
// names keeps small. For tests.
std::uint64_t caseLookupFolderReads();

}  // namespace platform
