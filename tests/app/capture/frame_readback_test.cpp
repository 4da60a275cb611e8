/*
 * Draws a picture with a known colour at each pixel, reads it back through readBackBuffer and
 * compares size, colours and pack settings. Each size gets its own headless context, so the pack
 * state set in one pass does not carry into the next.
 */
#include "app/capture/frame_readback.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include "tests/support/gl_context.h"

namespace {

// Packing the caller set (an alignment of 8 pads odd widths, skipped rows
// shift the start) must not reach the picture, and must come back as it was.
TEST(FrameCapture, ReadsPackedRowsBottomFirstAndRestoresPixelState) {
    // At 4 bytes a pixel, width 7 makes 28-byte rows that alignment 8 would pad to 32, and width 1
    // pads 4 to 8; width 64 gives 256 and needs no padding.
    for (const auto& [width, height] : {std::pair{7, 5}, std::pair{64, 48}, std::pair{1, 3}}) {
        HeadlessGL gl(width, height);
        glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_SCISSOR_TEST);  // the bottom row red, the left column green
        glScissor(0, 0, width, 1);
        glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        // glClear keeps to the scissor box, and this later clear wins the shared corner, so (0, 0)
        // is green.
        glScissor(0, 0, 1, height);
        glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
        glPixelStorei(GL_PACK_ALIGNMENT, 8);
        glPixelStorei(GL_PACK_SKIP_ROWS, 2);

        const screenshot::Picture picture = readBackBuffer(width, height);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        // These assertions end the test before the loop can index past a short buffer.
        ASSERT_EQ(picture.width, width);
        ASSERT_EQ(picture.height, height);
        ASSERT_EQ(picture.rgba.size(), static_cast<std::size_t>(width * height * 4));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const std::uint8_t* p = &picture.rgba[static_cast<std::size_t>((y * width + x) * 4)];
                // Column 0 is tested first to match the clear order.
                const std::array<std::uint8_t, 3> expected = x == 0   ? std::array<std::uint8_t, 3>{0, 255, 0}
                                                             : y == 0 ? std::array<std::uint8_t, 3>{255, 0, 0}
                                                                      : std::array<std::uint8_t, 3>{0, 0, 255};
                EXPECT_EQ((std::array<std::uint8_t, 3>{p[0], p[1], p[2]}), expected)
                    << width << "x" << height << " at " << x << "," << y;
            }
        GLint alignment = 0, skipRows = 0;
        glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
        glGetIntegerv(GL_PACK_SKIP_ROWS, &skipRows);
        EXPECT_EQ(alignment, 8);
        EXPECT_EQ(skipRows, 2);
    }
}

}  // namespace
