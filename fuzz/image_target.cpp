// Fuzz target: one image loader on a file's bytes. Built twice, with
// DOLMIRA_FUZZ_TGA defined for the TGA loader and without it for the BMP one.
#include <GL/gl.h>

#include <cstddef>
#include <cstdint>

#include "fuzz/harness.h"
#include "texture/bmp_texture_loader.h"
#include "texture/tga_texture_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::setUp();
    fuzz::GLNameScope names;
    GLuint texture = 0;
    glGenTextures(1, &texture);
#ifdef DOLMIRA_FUZZ_TGA
    const std::string path = fuzz::writeScratchFile("i.tga", data, size);
    TgaTextureLoader{path.c_str(), texture};
#else
    const std::string path = fuzz::writeScratchFile("i.bmp", data, size);
    BmpTextureLoader{path.c_str(), texture};
#endif
    return 0;
}
