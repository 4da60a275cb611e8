#include "platform/new_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

Entry entryAt(const std::string& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) == 0) return Entry::Some;
    // ENOENT also covers a missing folder on the way; ENOTDIR, a file there,
    // is a place nothing can be made either, but says nothing of the name.
    return errno == ENOENT ? Entry::None : Entry::Unknown;
}

// O_EXCL fails on any entry at the name, a symbolic link too, dangling or not.
std::FILE* createNewFile(const std::string& path) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    std::FILE* file = fdopen(fd, "wb");
    if (file == nullptr) {
        close(fd);
        unlink(path.c_str());
    }
    return file;
}

unsigned long processId() { return static_cast<unsigned long>(getpid()); }

// rename() replaces its target, so the move is a hard link, which fails when
// the name is taken, and then the removal of the old name. Linux's renameat2
// with RENAME_NOREPLACE does both at once and serves file systems without
// hard links; it is tried first where it exists.
bool moveWithoutReplacing(const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
#endif
    if (link(from.c_str(), to.c_str()) != 0) return false;
    unlink(from.c_str());
    return true;
}

}  // namespace platform
