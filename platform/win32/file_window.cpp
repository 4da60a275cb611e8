// The handle stays open for the reads, shared as FileBytes shares it; each
// read gives its place in an OVERLAPPED on a handle opened for plain reads.
#include "platform/file_window.h"

#include <windows.h>

#include <algorithm>

#include "platform/paths.h"

namespace platform {

FileWindow::FileWindow(const std::string& path) {
    HANDLE file = CreateFileA(resolvePath(path).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    LARGE_INTEGER length{};
    // Device names and pipes open like files; only a file on disk is read.
    if (GetFileType(file) != FILE_TYPE_DISK) {
        CloseHandle(file);
        return;
    }
    handle_ = reinterpret_cast<std::intptr_t>(file);
    if (!GetFileSizeEx(file, &length)) {
        status_ = Status::ReadFailed;  // no trustworthy length to bound the reads by
        return;
    }
    readFirst(length.QuadPart > 0 ? static_cast<std::uint64_t>(length.QuadPart) : 0);
}

FileWindow::~FileWindow() {
    if (handle_ != -1) CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

std::int64_t FileWindow::readAt(std::size_t from, unsigned char* out, std::size_t n) {
    std::size_t done = 0;
    while (done < n) {
        const std::uint64_t at = from + done;
        OVERLAPPED place{};
        place.Offset = static_cast<DWORD>(at & 0xFFFFFFFFu);
        place.OffsetHigh = static_cast<DWORD>(at >> 32);
        const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(n - done, 1u << 30));
        DWORD got = 0;
        if (!ReadFile(reinterpret_cast<HANDLE>(handle_), out + done, ask, &got, &place)) {
            if (GetLastError() == ERROR_HANDLE_EOF) break;
            return -1;
        }
        if (got == 0) break;  // the file ends sooner: it was cut meanwhile
        done += got;
    }
    return static_cast<std::int64_t>(done);
}

}  // namespace platform
