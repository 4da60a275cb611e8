#include "app/picture/off_screen_frame.h"

#include <GL/osmesa.h>
#include <GL/glu.h>

#include "app/capture/frame_readback.h"
#include "app/edge/frame_state.h"
#include "app/opened/opened_scene.h"

namespace picture {

OffScreen::OffScreen(int width, int height)
    : buffer_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
    OSMesaContext context = OSMesaCreateContextExt(OSMESA_RGBA, 24, 0, 0, nullptr);
    if (context == nullptr) return;
    if (!OSMesaMakeCurrent(context, buffer_.data(), GL_UNSIGNED_BYTE, width, height)) {
        OSMesaDestroyContext(context);
        return;
    }
    context_ = context;
}

OffScreen::~OffScreen() {
    if (context_ != nullptr) OSMesaDestroyContext(static_cast<OSMesaContext>(context_));
}

void setUpState(int width, int height) {
    glViewport(0, 0, width, height);
    setUpFixedState();
}

screenshot::Picture drawFirstFrame(int width, int height) {
    // The projection with the opened scene's planes; the view on top of it.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, static_cast<double>(width) / static_cast<double>(height), openedScene.nearPlane(),
                   openedScene.farPlane());
    beginFrame(openedView());
    // A model's first draw records its display lists and shows nothing: the
    // window's first picture is its second frame. Recorded first here, so
    // that the one frame drawn shows them.
    for (const OpenedScene::Opened& file : openedScene.files()) {
        if (file.model) file.model->recordLists();
    }
    drawOpenedScene();
    glFinish();
    screenshot::Picture picture = readBackBuffer(width, height);
    endView();
    return picture;
}

}  // namespace picture
