// The resize handler in a real GLUT window on an X display (run under
// tests/support/with_xvfb.sh): whatever sizes the window passed through
// before the next frame, that frame fills the window at its final size.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

// After GoogleTest: Xlib's macros (None, Bool, Status) would break its headers.
#include <GL/freeglut.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "app/edge/window.h"

namespace {

struct Size {
    int width, height;
};

class ResizeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        int argc = 1;
        char name[] = "window_resize_test";
        char* argv[] = {name, nullptr};
        glutInit(&argc, argv);
        glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
        glutInitWindowSize(640, 480);
        glutInitWindowPosition(0, 0);
        glutCreateWindow("window_resize_test");
        glutDisplayFunc([] {});
    }

    void SetUp() override {
        display_ = glXGetCurrentDisplay();
        window_ = glXGetCurrentDrawable();
        ASSERT_NE(display_, nullptr);
        setSize({640, 480});
        // Until the window shows, at its starting size.
        for (int i = 0; i < 1000 && !viewable(); ++i) glutMainLoopEvent();
        ASSERT_TRUE(viewable());
        reshapeWindow(640, 480);
        drawFrame();
    }

    bool viewable() {
        XWindowAttributes attributes;
        XGetWindowAttributes(display_, window_, &attributes);
        return attributes.map_state == IsViewable;
    }

    // The X server has the new size once this returns; GLUT is told nothing.
    void setSize(Size size) {
        XResizeWindow(display_, window_, static_cast<unsigned>(size.width), static_cast<unsigned>(size.height));
        XSync(display_, False);
    }

    // A frame as the scene draws one: clear, draw, swap. Red background, a
    // green square over the whole viewport.
    void drawFrame() {
        glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glColor3f(0.0f, 1.0f, 0.0f);
        glRectf(-1.0f, -1.0f, 1.0f, 1.0f);
        glutSwapBuffers();
        XSync(display_, False);
    }

    // Pixels of the window's top-left width x height that are not the square's green.
    int notGreen(Size size) {
        XImage* image = XGetImage(display_, window_, 0, 0, static_cast<unsigned>(size.width),
                                  static_cast<unsigned>(size.height), AllPlanes, ZPixmap);
        if (image == nullptr) return -1;
        int count = 0;
        for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x) count += XGetPixel(image, x, y) != 0x00ff00;
        XDestroyImage(image);
        return count;
    }

    Display* display_ = nullptr;
    GLXDrawable window_ = 0;
};

// Each row: the sizes the window takes, each one handed to the resize handler
// before the next, and only then a frame.
TEST_F(ResizeTest, FrameAfterResizesFillsTheWindowAtItsLastSize) {
    const std::vector<std::pair<const char*, std::vector<Size>>> cases = {
        {"one resize", {{600, 440}}},
        {"smaller, then back", {{600, 440}, {640, 480}}},
        {"larger, then back", {{800, 600}, {640, 480}}},
        {"three sizes", {{320, 200}, {900, 700}, {700, 500}}},
    };
    for (const auto& [name, sizes] : cases) {
        SCOPED_TRACE(name);
        setSize({640, 480});
        reshapeWindow(640, 480);
        drawFrame();
        for (Size size : sizes) {
            setSize(size);
            reshapeWindow(size.width, size.height);
        }
        drawFrame();
        const Size last = sizes.back();
        EXPECT_EQ(windowWidth, last.width);
        EXPECT_EQ(windowHeight, last.height);
        EXPECT_EQ(notGreen(last), 0);
    }
}

}  // namespace
