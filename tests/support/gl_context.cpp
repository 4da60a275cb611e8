/*
 * Creates an off-screen Mesa context that draws into memory owned by the object, and reads single
 * pixels back from it; a failed setup ends the whole process.
 */
#include "tests/support/gl_context.h"

#include <GL/osmesa.h>

#include <cstdio>
#include <cstdlib>

HeadlessGL::HeadlessGL(int width, int height)
    : width_(width), height_(height), buffer_(std::size_t(width) * height * 4) {
    // Zero stencil and accumulation bits, and no context to share objects with.
    OSMesaContext context = OSMesaCreateContextExt(OSMESA_RGBA, 24, 0, 0, nullptr);
    if (context == nullptr || !OSMesaMakeCurrent(context, buffer_.data(), GL_UNSIGNED_BYTE, width, height)) {
        std::fprintf(stderr, "cannot create an OSMesa context\n");
        std::abort();
    }
    context_ = context;
}

HeadlessGL::~HeadlessGL() { OSMesaDestroyContext(static_cast<OSMesaContext>(context_)); }

std::array<std::uint8_t, 4> HeadlessGL::pixel(int x, int y) const {
    std::array<std::uint8_t, 4> rgba{};
    glFinish();
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}
