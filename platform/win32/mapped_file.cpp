// Read-only mapping of a whole file with the Win32 file-mapping calls.
// The size is the low 32 bits GetFileSize reports; the view always covers at
// least that many bytes, so readers bounded by size() stay inside it.
#include "platform/mapped_file.h"

#include <windows.h>

#include "platform/paths.h"

namespace platform {

MappedFile::MappedFile(const std::string& path) {
    HANDLE file = CreateFileA(resolvePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        status_ = Status::OpenFailed;
        return;
    }
    fileHandle_ = file;
    // Device names (CON, NUL, also with an extension such as nul.bmp) and
    // pipes open like files; only a file on disk is read.
    if (GetFileType(file) != FILE_TYPE_DISK) {
        status_ = Status::OpenFailed;
        return;
    }

    // No pointer for the high word: a size that is a whole multiple of 4 GiB
    // reads as empty. 0xFFFFFFFF is also the failure value; only the last
    // error tells a failure from a file of that size.
    SetLastError(NO_ERROR);
    const DWORD size = GetFileSize(file, nullptr);
    if (size == 0) {
        status_ = Status::Empty;
        return;
    }
    if (size == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) {
        status_ = Status::MapFailed;  // no trustworthy length to bound the view by
        return;
    }

    HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (mapping == nullptr) {
        status_ = Status::MapFailed;
        return;
    }
    mappingHandle_ = mapping;
    const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
    if (view == nullptr) {
        status_ = Status::MapFailed;
        return;
    }
    data_ = static_cast<const unsigned char*>(view);
    size_ = size;
    status_ = Status::Mapped;
}

void MappedFile::release(std::size_t from, std::size_t to) const {
    if (data_ == nullptr) return;
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    const std::size_t page = info.dwPageSize;
    const std::size_t first = (from + page - 1) / page * page;
    const std::size_t last = (to < size_ ? to : size_) / page * page;
    // On pages that are not locked, VirtualUnlock takes them out of the
    // working set (and reports ERROR_NOT_LOCKED, which is what is meant).
    if (first < last) VirtualUnlock(const_cast<unsigned char*>(data_) + first, last - first);
}

// View first, then the mapping, then the file: each was made from the next.
MappedFile::~MappedFile() {
    if (data_ != nullptr) UnmapViewOfFile(data_);
    if (mappingHandle_ != nullptr) CloseHandle(static_cast<HANDLE>(mappingHandle_));
    if (fileHandle_ != nullptr) CloseHandle(static_cast<HANDLE>(fileHandle_));
}

}  // namespace platform
