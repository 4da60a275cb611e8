// Putting a finished file in place under a name nobody uses yet: a check for
// any entry at a name, and a move that never replaces what is there.
#pragma once

#include <string>

namespace platform {

// Whether anything (file, folder, link, even a dangling one) is at `path`,
// taken as given: no case-insensitive lookup.
bool entryExists(const std::string& path);

// Moves the file `from` to `to` in one step, only when nothing is at `to`;
// otherwise, or when the move fails, leaves both as they were and returns
// false. Readers never see `to` half there.
bool moveWithoutReplacing(const std::string& from, const std::string& to);

}  // namespace platform
