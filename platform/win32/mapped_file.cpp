#include "platform/mapped_file.h"

#include <windows.h>

namespace platform {

MappedFile::MappedFile(const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        status_ = Status::OpenFailed;
        return;
    }
    fileHandle_ = file;
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file, &size) || size.QuadPart == 0) {
        status_ = Status::Empty;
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
    size_ = static_cast<std::size_t>(size.QuadPart);
    status_ = Status::Mapped;
}

MappedFile::~MappedFile() {
    if (data_ != nullptr) UnmapViewOfFile(data_);
    if (mappingHandle_ != nullptr) CloseHandle(static_cast<HANDLE>(mappingHandle_));
    if (fileHandle_ != nullptr) CloseHandle(static_cast<HANDLE>(fileHandle_));
}

}  // namespace platform
