// Windows: the client end of a named pipe opens like a file but has no size
// and cannot back a file mapping. The server end lives as long as the object.
#include "tests/platform/unmappable.h"

#include <windows.h>

UnmappableFile::UnmappableFile() {
    const std::string name = "\\\\.\\pipe\\dolmira-test-" + std::to_string(GetCurrentProcessId());
    HANDLE pipe = CreateNamedPipeA(name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, PIPE_UNLIMITED_INSTANCES, 64, 64,
                                   0, nullptr);
    if (pipe == INVALID_HANDLE_VALUE) return;
    handle_ = pipe;
    path_ = name;
}

UnmappableFile::~UnmappableFile() {
    if (handle_ != nullptr) CloseHandle(static_cast<HANDLE>(handle_));
}
