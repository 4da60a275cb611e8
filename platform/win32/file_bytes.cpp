// A file read whole with ReadFile into committed pages of its own. The file
// is opened sharing reading, writing and deletion, so that a program saving
// over it (or replacing it) is never refused while it is read; what such a
// save does to the bytes still to come is a short read or new bytes.
#include "platform/file_bytes.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>

#include "platform/paths.h"

namespace platform {

namespace {

// Reads from the file's start until `wanted` bytes, its end or an error; the
// bytes read, or -1 after an error.
std::int64_t readUpTo(HANDLE file, unsigned char* out, std::size_t wanted) {
    std::size_t done = 0;
    while (done < wanted) {
        const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(wanted - done, 1u << 30));
        DWORD got = 0;
        if (!ReadFile(file, out + done, ask, &got, nullptr)) return -1;
        if (got == 0) break;  // the file ends before its size: it was cut meanwhile
        done += got;
    }
    return static_cast<std::int64_t>(done);
}

}  // namespace

FileBytes::FileBytes(const std::string& path, std::size_t most) {
    HANDLE file = CreateFileA(resolvePath(path).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        status_ = Status::OpenFailed;
        return;
    }
    LARGE_INTEGER length{};
    // Device names (CON, NUL, also with an extension such as nul.bmp) and
    // pipes open like files; only a file on disk is read.
    if (GetFileType(file) != FILE_TYPE_DISK) {
        status_ = Status::OpenFailed;
    } else if (!GetFileSizeEx(file, &length)) {
        status_ = Status::ReadFailed;  // no trustworthy length to bound the read by
    } else if (length.QuadPart <= 0 || most == 0) {
        status_ = Status::Empty;
    } else {
        const std::size_t wanted = static_cast<std::size_t>(
            std::min<std::uint64_t>(static_cast<std::uint64_t>(length.QuadPart), std::min(most, kMostBytes)));
        void* pages = VirtualAlloc(nullptr, wanted, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
        if (pages == nullptr) {
            status_ = Status::ReadFailed;
        } else {
            data_ = static_cast<unsigned char*>(pages);
            reserved_ = wanted;
            const std::int64_t got = readUpTo(file, data_, wanted);
            size_ = got > 0 ? static_cast<std::size_t>(got) : 0;
            status_ = got < 0 ? Status::ReadFailed : got == 0 ? Status::Empty : Status::Read;
        }
    }
    CloseHandle(file);
}

FileBytes::~FileBytes() {
    if (data_ != nullptr) VirtualFree(data_, 0, MEM_RELEASE);
}

}  // namespace platform
