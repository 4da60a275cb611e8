// HeadlessGL on Windows: a context made with WGL for a window that is never
// shown. The pixel format is double-buffered, so drawing and reading both
// go to the back buffer, which belongs to the context whatever the screen.
#include "tests/support/gl_context.h"

#include <windows.h>

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>

namespace {

struct WglContext {
    HWND window = nullptr;
    HDC device = nullptr;
    HGLRC context = nullptr;
};

const char* windowClass() {
    static const char* name = [] {
        WNDCLASSA description{};
        description.style = CS_OWNDC;  // the device context lives as long as the window
        description.lpfnWndProc = DefWindowProcA;
        description.hInstance = GetModuleHandleA(nullptr);
        description.lpszClassName = "DolmiraTestGL";
        RegisterClassA(&description);
        return description.lpszClassName;
    }();
    return name;
}

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "cannot create a WGL context: %s failed (error %lu)\n", what, GetLastError());
    std::abort();
}

}  // namespace

HeadlessGL::HeadlessGL(int width, int height) : width_(width), height_(height) {
    auto* wgl = new WglContext;
    // A pop-up window has no frame, so its client area is exactly width x height.
    wgl->window = CreateWindowExA(0, windowClass(), "DolmiraTestGL", WS_POPUP, 0, 0, width, height, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    if (wgl->window == nullptr) fail("CreateWindowExA");
    wgl->device = GetDC(wgl->window);

    PIXELFORMATDESCRIPTOR format{};
    format.nSize = sizeof format;
    format.nVersion = 1;
    format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    format.iPixelType = PFD_TYPE_RGBA;
    format.cColorBits = 24;
    format.cAlphaBits = 8;
    format.cDepthBits = 24;
    const int chosen = ChoosePixelFormat(wgl->device, &format);
    if (chosen == 0 || !SetPixelFormat(wgl->device, chosen, &format)) fail("SetPixelFormat");
    wgl->context = wglCreateContext(wgl->device);
    if (wgl->context == nullptr) fail("wglCreateContext");
    if (!wglMakeCurrent(wgl->device, wgl->context)) fail("wglMakeCurrent");
    glViewport(0, 0, width, height);
    context_ = wgl;
}

HeadlessGL::~HeadlessGL() {
    auto* wgl = static_cast<WglContext*>(context_);
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(wgl->context);
    ReleaseDC(wgl->window, wgl->device);
    DestroyWindow(wgl->window);
    delete wgl;
}

std::array<std::uint8_t, 4> HeadlessGL::pixel(int x, int y) const {
    std::array<std::uint8_t, 4> rgba{};
    glFinish();
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}
