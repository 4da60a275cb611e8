#include "fuzz/harness.h"

#include <GL/gl.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "tests/support/gl_context.h"

namespace fuzz {

namespace {

std::string& scratchPath() {
    static std::string path;
    return path;
}

void removeScratch() {
    std::error_code ignored;
    if (!scratchPath().empty()) std::filesystem::remove_all(scratchPath(), ignored);
}

}  // namespace

void setUp() {
    static HeadlessGL* context = nullptr;
    if (context != nullptr) return;
    // Mesa's software rasteriser rather than its JIT-compiling one: the
    // inputs are tiny, and compiling shaders for each new state costs far
    // more than drawing a few triangles (about ten times the executions).
    setenv("GALLIUM_DRIVER", "softpipe", 0);
    context = new HeadlessGL(32, 32);  // lives as long as the process
    // The state the viewer draws with, so that drawing takes its usual paths.
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_TEXTURE_2D);

    // Lower case only: map paths are lower-cased before they are opened, and
    // a folder name that survives that is found without a case-blind search.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("dolmira-fuzz-" + std::to_string(getpid()));
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    if (!std::filesystem::create_directory(folder, error)) {
        std::fprintf(stderr, "cannot make %s: %s\n", folder.c_str(), error.message().c_str());
        std::abort();
    }
    scratchPath() = folder.string() + "/";
    std::atexit(removeScratch);

    if (std::getenv("DOLMIRA_FUZZ_VERBOSE") == nullptr) {
        const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (devNull >= 0) {
            std::fflush(stdout);
            dup2(devNull, STDOUT_FILENO);
            close(devNull);
        }
    }
}

const std::string& scratch() { return scratchPath(); }

std::string writeScratchFile(const std::string& name, const std::uint8_t* data, std::size_t size) {
    const std::string path = scratch() + name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || (size > 0 && std::fwrite(data, 1, size, file) != size) || std::fclose(file) != 0) {
        std::perror(path.c_str());
        std::abort();
    }
    return path;
}

// Mesa hands out names in increasing order and does not reuse them, so the
// names reserved between construction and destruction form one range.
GLNameScope::GLNameScope() {
    glGenTextures(1, &firstTexture_);
    firstList_ = glGenLists(1);
}

GLNameScope::~GLNameScope() {
    GLuint lastTexture = 0;
    glGenTextures(1, &lastTexture);
    const GLuint lastList = glGenLists(1);
    if (lastTexture >= firstTexture_) {
        for (GLuint name = firstTexture_; name <= lastTexture; ++name) glDeleteTextures(1, &name);
    }
    if (lastList >= firstList_) glDeleteLists(firstList_, static_cast<GLsizei>(lastList - firstList_ + 1));
    while (glGetError() != GL_NO_ERROR) {
    }
}

}  // namespace fuzz

// Mesa keeps its context and its caches for the life of the process, as the
// viewer does; what it holds at exit is not ours to free. Leaks from our own
// code are still reported.
extern "C" const char* __lsan_default_suppressions() { return "leak:libOSMesa.so\nleak:libGLU.so\n"; }
