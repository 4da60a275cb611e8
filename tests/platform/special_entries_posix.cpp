// POSIX: a named pipe, a socket and a character device behind a symbolic link.
#include "tests/platform/special_entries.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace {

// A socket's entry outlives the socket that made it.
bool makeSocketEntry(const std::string& path) {
    sockaddr_un address{};
    if (path.size() >= sizeof(address.sun_path)) return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int socketFd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (socketFd < 0) return false;
    const bool bound = bind(socketFd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    close(socketFd);
    return bound;
}

}  // namespace

SpecialEntries::SpecialEntries(const std::filesystem::path& folder) {
    const std::string pipe = (folder / "pipe.bmp").string();
    if (mkfifo(pipe.c_str(), 0600) == 0) entries_.push_back({"named pipe", pipe});
    const std::string socketPath = (folder / "socket.3ds").string();
    if (makeSocketEntry(socketPath)) entries_.push_back({"socket", socketPath});
    const std::string device = (folder / "zero.tga").string();
    if (symlink("/dev/zero", device.c_str()) == 0) entries_.push_back({"symbolic link to /dev/zero", device});
}

SpecialEntries::~SpecialEntries() = default;

void SpecialEntries::release(const SpecialEntry& entry) const {
    // A waiting reader counts as one, so this open succeeds and wakes it.
    const int writer = open(entry.path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (writer >= 0) close(writer);
}
