// The descriptor stays open for the reads; each is a pread at its place.
#include "platform/file_window.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/paths.h"

namespace platform {

FileWindow::FileWindow(const std::string& path) {
    // As FileBytes: O_NONBLOCK so that a named pipe is not waited on, and
    // the type checked on the descriptor itself.
    const int fd = open(resolvePath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return;
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return;
    }
    handle_ = fd;
    readFirst(info.st_size > 0 ? static_cast<std::uint64_t>(info.st_size) : 0);
}

FileWindow::~FileWindow() {
    if (handle_ >= 0) close(static_cast<int>(handle_));
}

std::int64_t FileWindow::readAt(std::size_t from, unsigned char* out, std::size_t n) {
    std::size_t done = 0;
    while (done < n) {
        const ssize_t got = pread(static_cast<int>(handle_), out + done, n - done, static_cast<off_t>(from + done));
        if (got > 0) {
            done += static_cast<std::size_t>(got);
        } else if (got == 0) {
            break;  // the file ends sooner: it was cut meanwhile
        } else if (errno != EINTR) {
            return -1;
        }
    }
    return static_cast<std::int64_t>(done);
}

}  // namespace platform
