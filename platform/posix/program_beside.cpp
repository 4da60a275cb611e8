/*
 * Finds a program in the running executable's own folder through /proc, and replaces this process
 * with another by execv.
 */
#include "platform/program_beside.h"

#include <unistd.h>

#include <climits>
#include <cstdio>

namespace platform {

std::string programBeside(const std::string& name) {
    char self[PATH_MAX];
    // readlink adds no terminating null, so the string below is built from the length it returns.
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return "";
    const std::string program(self, static_cast<std::size_t>(length));
    const std::size_t cut = program.rfind('/');
    if (cut == std::string::npos) return "";
    return program.substr(0, cut + 1) + name;
}

void replaceProcess(const std::string& path, const std::vector<std::string>& arguments) {
    // These pointers borrow the callers' strings, which must stay unchanged until execv has taken
    // them.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::fflush(nullptr);  // what this process printed comes before the other's lines
    execv(path.c_str(), argv.data());
}

}  // namespace platform
