// Whether anything in one folder may have changed, asked without waiting, so
// that a watch on a quiet folder need not read it often. Where the system
// cannot tell (no such service, the folder gone or replaced, too many
// changes at once), the answer is always yes, and the caller reads the
// folder as it would without this. Not every system reports every change
// (Wine does not report the folder itself going): a caller still reads the
// folder now and then.
#pragma once

#include <memory>
#include <string>

namespace platform {

class FolderChanges {
public:
    explicit FolderChanges(const std::string& folder);
    ~FolderChanges();
    FolderChanges(const FolderChanges&) = delete;
    FolderChanges& operator=(const FolderChanges&) = delete;

    // True when an entry of the folder was added, removed, renamed or
    // written since the last call (or since construction), or when that
    // cannot be known.
    bool changedSinceLastAsked();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace platform
