#include "platform/path_lookup.h"

#include <dirent.h>
#include <unistd.h>

#include <atomic>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/new_file.h"
#include "platform/posix/case_lookup_reads.h"
#include "platform/text.h"

namespace platform {

namespace {

std::atomic<std::uint64_t> folderReads{0};

bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// The names of one folder, by their case-folded form, each list in the
// order the system gives them (resolvePath takes the first).
struct Listing {
    DIR* dir = nullptr;
    bool opened = false;
    bool complete = false;
    bool unreadable = false;
    std::unordered_map<std::string, std::vector<std::string>> names;
};

}  // namespace

void countCaseLookupFolderRead() { ++folderReads; }

std::uint64_t caseLookupFolderReads() { return folderReads; }

struct PathLookup::State {
    // By folder as resolved, with its trailing '/' ("" for the current one).
    std::unordered_map<std::string, Listing> listings;
    // A folder part as asked, with its trailing '/', to the folder it names:
    // nothing when no folder is there.
    std::unordered_map<std::string, std::optional<std::string>> folders;

    ~State() {
        for (auto& [folder, listing] : listings) {
            if (listing.dir != nullptr) closedir(listing.dir);
        }
    }

    // The entry of the folder `resolved` named `name` in any letter case:
    // the exact name first, then the first the system lists; nothing when
    // the folder could not be read. Asks for the listing when it is not read.
    std::optional<Answer> inFolder(const std::string& resolved, const std::string& name, std::string& match) {
        const std::string exact = resolved + name;
        const auto it = listings.find(resolved);
        if (it == listings.end() || !it->second.complete) {
            if (exists(exact)) {
                match = name;
                return Answer{Answer::Kind::Found, exact};
            }
            return Answer{Answer::Kind::FolderUnread, resolved};
        }
        // A folder that could not be read tells nothing: the caller asks the system.
        if (it->second.unreadable) return std::nullopt;
        const auto names = it->second.names.find(lowerCasedAscii(name));
        if (names == it->second.names.end()) return Answer{Answer::Kind::Missing, {}};
        match = names->second.front();
        for (const std::string& listed : names->second) {
            if (listed == name) match = name;
        }
        return Answer{Answer::Kind::Found, resolved + match};
    }

    // The folder part `part` (ending in '/') as resolvePath would resolve
    // it, component by component.
    Answer folder(const std::string& part) {
        if (const auto known = folders.find(part); known != folders.end()) {
            return known->second ? Answer{Answer::Kind::Found, *known->second} : Answer{Answer::Kind::Missing, {}};
        }
        std::string resolved = part[0] == '/' ? "/" : "";
        if (!exists(part)) {
            std::size_t begin = 0;
            while (begin < part.size()) {
                std::size_t end = part.find('/', begin);
                if (end == std::string::npos) end = part.size();
                const std::string component = part.substr(begin, end - begin);
                begin = end + 1;
                if (component.empty()) continue;
                if (component == "." || component == ".." || exists(resolved + component)) {
                    resolved += component + '/';
                    continue;
                }
                std::string match;
                const std::optional<Answer> found = inFolder(resolved, component, match);
                if (found && found->kind == Answer::Kind::FolderUnread) return *found;
                if (!found || found->kind == Answer::Kind::Missing) {
                    folders[part] = std::nullopt;
                    return {Answer::Kind::Missing, {}};
                }
                resolved += match + '/';
            }
        } else {
            resolved = part;
        }
        folders[part] = resolved;
        return {Answer::Kind::Found, resolved};
    }
};

PathLookup::PathLookup() : state_(std::make_unique<State>()) {}
PathLookup::~PathLookup() = default;

PathLookup::Answer PathLookup::find(const std::string& path) {
    std::string slashed = path;
    for (char& c : slashed) {
        if (c == '\\') c = '/';
    }
    const std::size_t cut = slashed.rfind('/');
    const std::string name = cut == std::string::npos ? slashed : slashed.substr(cut + 1);
    // Nothing to match a name against: resolvePath takes the path as it is.
    const auto asGiven = [&] {
        return entryAt(slashed) == Entry::None ? Answer{Answer::Kind::Missing, {}} : Answer{Answer::Kind::Found, slashed};
    };
    if (name.empty() || name == "." || name == "..") return asGiven();
    std::string resolved;
    if (cut != std::string::npos) {
        const Answer folder = state_->folder(slashed.substr(0, cut + 1));
        if (folder.kind != Answer::Kind::Found) return folder.kind == Answer::Kind::Missing ? asGiven() : folder;
        resolved = folder.path;
    }
    std::string match;
    const std::optional<Answer> found = state_->inFolder(resolved, name, match);
    return found ? *found : asGiven();
}

bool PathLookup::read(const std::string& folder, std::size_t count) {
    Listing& listing = state_->listings[folder];
    if (listing.complete) return false;
    if (!listing.opened) {
        listing.opened = true;
        listing.dir = opendir(folder.empty() ? "." : folder.c_str());
        listing.unreadable = listing.dir == nullptr;
        countCaseLookupFolderRead();
    }
    for (std::size_t i = 0; listing.dir != nullptr && i < count; ++i) {
        const dirent* entry = readdir(listing.dir);
        if (entry == nullptr) {
            closedir(listing.dir);
            listing.dir = nullptr;
            break;
        }
        listing.names[lowerCasedAscii(entry->d_name)].push_back(entry->d_name);
    }
    if (listing.dir != nullptr) return true;
    listing.complete = true;
    return false;
}

}  // namespace platform
