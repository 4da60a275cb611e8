// Windows: device names, which open as the device in any folder and with any
// extension, and the client end of a named pipe, whose server end lives as
// long as the object.
#include "tests/platform/special_entries.h"

#include <windows.h>

SpecialEntries::SpecialEntries(const std::filesystem::path& folder) {
    entries_.push_back({"device NUL", "NUL"});
    entries_.push_back({"device name with an extension in a folder", (folder / "nul.bmp").string()});
    entries_.push_back({"device CON", "CON"});
    const std::string name = "\\\\.\\pipe\\dolmira-special-" + std::to_string(GetCurrentProcessId());
    HANDLE pipe = CreateNamedPipeA(name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, PIPE_UNLIMITED_INSTANCES, 64, 64,
                                   0, nullptr);
    if (pipe != INVALID_HANDLE_VALUE) {
        handle_ = pipe;
        entries_.push_back({"named pipe", name});
    }
}

SpecialEntries::~SpecialEntries() {
    if (handle_ != nullptr) CloseHandle(static_cast<HANDLE>(handle_));
}

// Nothing here waits in CreateFileA.
void SpecialEntries::release(const SpecialEntry&) const {}
