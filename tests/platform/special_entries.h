// Entries of a folder that open, or on some system would open, as something
// other than a file on disk: a reader must refuse each of them, at once.
// Which ones there are depends on the system.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct SpecialEntry {
    std::string what;  // for the failure message
    std::string path;
};

class SpecialEntries {
public:
    // Makes the entries that need making inside `folder`.
    explicit SpecialEntries(const std::filesystem::path& folder);
    ~SpecialEntries();
    SpecialEntries(const SpecialEntries&) = delete;
    SpecialEntries& operator=(const SpecialEntries&) = delete;

    const std::vector<SpecialEntry>& entries() const { return entries_; }

    // Lets an open of `entry` that is still waiting return (for a named pipe:
    // a writer comes and goes), so that a test can fail instead of hanging.
    void release(const SpecialEntry& entry) const;

private:
    std::vector<SpecialEntry> entries_;
    [[maybe_unused]] void* handle_ = nullptr;  // used where the system needs a handle open
};
