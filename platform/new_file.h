// Putting a finished file in place under a name nobody uses yet: a check for
// any entry at a name, a file made only where nothing is, and a move that
// never replaces what is there.
#pragma once

#include <cstdio>
#include <string>

namespace platform {

// What is at a path: nothing, an entry of any kind (file, folder, link, even
// a dangling one), or not known because the check itself failed (a folder
// that cannot be searched, a name too long).
enum class Entry { None, Some, Unknown };

// Taken as given: no case-insensitive lookup.
Entry entryAt(const std::string& path);

// A new, empty file at `path`, open for writing in binary mode; nothing
// (nullptr) when anything is at `path` already, a link included, which is
// never followed, or when it cannot be made. The caller closes it.
std::FILE* createNewFile(const std::string& path);

// This process's number, which no other process running now has: for names
// of its own beside those of other programs in one folder.
unsigned long processId();

// Moves the file `from` to `to` in one step, only when nothing is at `to`;
// otherwise, or when the move fails, leaves both as they were and returns
// false. Readers never see `to` half there.
bool moveWithoutReplacing(const std::string& from, const std::string& to);

}  // namespace platform
