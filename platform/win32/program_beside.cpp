#include "platform/program_beside.h"

#include <windows.h>

namespace platform {

std::string programBeside(const std::string& name) {
    char self[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, self, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return "";
    const std::string program(self, length);
    const std::size_t cut = program.find_last_of("\\/");
    if (cut == std::string::npos) return "";
    return program.substr(0, cut + 1) + name + ".exe";
}

// Windows replaces no process: a console program started in another's
// place would leave the first one's console, and its status, behind. The
// Windows build has no picture program to hand over to either.
void replaceProcess(const std::string&, const std::vector<std::string>&) {}

}  // namespace platform
