// Handing the process over to a helper program kept beside this one: the
// picture program that draws without a window.
#pragma once

#include <string>
#include <vector>

namespace platform {

// The full path of the program `name` in the folder of the running one,
// with the system's ending for programs (".exe" on Windows); "" when that
// folder cannot be told.
std::string programBeside(const std::string& name);

// Runs `path` with `arguments` (argv[1] on) in place of this process, which
// then never returns here; its exit status becomes this program's. Returns
// only when that cannot be done (nothing runnable there, or a system that
// does not replace processes), with nothing changed.
void replaceProcess(const std::string& path, const std::vector<std::string>& arguments);

}  // namespace platform
