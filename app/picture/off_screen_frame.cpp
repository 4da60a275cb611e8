#include "app/picture/off_screen_frame.h"

#include <GL/osmesa.h>
#include <GL/glu.h>

#include "app/capture/frame_readback.h"
#include "app/opened/framing.h"
#include "app/opened/opened_scene.h"
#include "app/walk/camera.h"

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
    glClearColor(0.2f, 0.2f, 1.0f, 0.0f);
    glShadeModel(GL_SMOOTH);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glEnable(GL_DEPTH_TEST);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glEnable(GL_LIGHTING);
    const GLfloat ambient[] = {0.3f, 0.3f, 0.3f, 1.0f};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    glEnable(GL_LIGHT0);
}

screenshot::Picture drawFirstFrame(int width, int height) {
    // The projection with the opened scene's planes; the view on top of it.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, static_cast<double>(width) / static_cast<double>(height), openedScene.nearPlane(),
                   openedScene.farPlane());
    const opened::LookAt v = opened::lookAtFor(camera, openedScene.body(), openedScene.scale());
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glPushMatrix();
    gluLookAt(v.eyeX, v.eyeY, v.eyeZ, v.centreX, v.centreY, v.centreZ, v.upX, v.upY, v.upZ);
    glMatrixMode(GL_MODELVIEW);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    glColor3f(0.6f, 0.6f, 1.0f);
    glDisable(GL_COLOR_MATERIAL);
    glLoadIdentity();

    const auto light = openedScene.lightPosition();
    glLightfv(GL_LIGHT0, GL_POSITION, light.data());
    // A model's first draw records its display lists and shows nothing: the
    // window's first picture is its second frame. Recorded first here, so
    // that the one frame drawn shows them.
    for (const OpenedScene::Opened& file : openedScene.files()) {
        if (file.model) file.model->recordLists();
    }
    openedScene.draw();
    glFinish();
    screenshot::Picture picture = readBackBuffer(width, height);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    return picture;
}

}  // namespace picture
