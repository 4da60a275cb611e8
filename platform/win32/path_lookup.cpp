#include "platform/path_lookup.h"

#include "platform/new_file.h"

namespace platform {

// Windows opens a name in any letter case itself: nothing to read or keep.
struct PathLookup::State {};

PathLookup::PathLookup() = default;
PathLookup::~PathLookup() = default;

PathLookup::Answer PathLookup::find(const std::string& path) {
    return entryAt(path) == Entry::None ? Answer{Answer::Kind::Missing, {}} : Answer{Answer::Kind::Found, path};
}

bool PathLookup::read(const std::string&, std::size_t) { return false; }

std::uint64_t caseLookupFolderReads() { return 0; }

}  // namespace platform
