// A headless GL context for the benchmarks, current from construction to
// destruction: loading reserves display lists and texture objects, and the
// frame benchmarks draw into it. Ends the program when Mesa gives none.
#pragma once

#include <GL/osmesa.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

class OsMesaContext {
public:
    OsMesaContext(int width, int height) : buffer_(static_cast<std::size_t>(width) * height * 4) {
        context_ = OSMesaCreateContextExt(OSMESA_RGBA, 24, 0, 0, nullptr);
        if (context_ == nullptr || !OSMesaMakeCurrent(context_, buffer_.data(), GL_UNSIGNED_BYTE, width, height)) {
            std::fprintf(stderr, "no OSMesa context\n");
            std::exit(1);
        }
    }
    ~OsMesaContext() { OSMesaDestroyContext(context_); }
    OsMesaContext(const OsMesaContext&) = delete;
    OsMesaContext& operator=(const OsMesaContext&) = delete;

private:
    std::vector<unsigned char> buffer_;
    OSMesaContext context_ = nullptr;
};
