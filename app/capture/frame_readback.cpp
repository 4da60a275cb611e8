#include "app/capture/frame_readback.h"

#include <GL/gl.h>

#include <utility>

#include "platform/console.h"

screenshot::Picture readBackBuffer(int width, int height, std::vector<std::uint8_t> storage) {
    screenshot::Picture picture{width, height, std::move(storage)};
    picture.rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPushAttrib(GL_PIXEL_MODE_BIT);  // holds the read buffer
    glPixelStorei(GL_PACK_ALIGNMENT, 1);  // rows of 4 * width bytes, whatever the caller's packing
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    GLboolean doubleBuffered = GL_FALSE;
    glGetBooleanv(GL_DOUBLEBUFFER, &doubleBuffered);
    if (doubleBuffered) glReadBuffer(GL_BACK);  // the frame not yet swapped; a single buffer is the frame
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, picture.rgba.data());
    glPopAttrib();
    glPopClientAttrib();
    return picture;
}

screenshot::Screenshots screenshots([](const std::string& line) { platform::printLine(line); });

void screenshotBeforeSwap(int width, int height) {
    if (screenshots.busy()) screenshots.reportFinished();
    // A minimised window has nothing to show: the request waits for a frame
    // that has, as it does for a free number and a save to end.
    if (screenshots.wanted() && width > 0 && height > 0 && screenshots.ready())
        screenshots.start(readBackBuffer(width, height, screenshots.takeSpareStorage()));
}
