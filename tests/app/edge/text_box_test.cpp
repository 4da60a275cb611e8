// The panels' box and text drawn into a real OSMesa context with GLUT's own
// font (GLUT initialised on the display the test runs under, Xvfb): the
// picture it leaves, and the GL state it gives back, read from GL.
#include <GL/glut.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/edge/panel_text.h"
#include "app/edge/text_box.h"
#include "tests/support/gl_context.h"

namespace {

// Draws the text panels offscreen and judges them by what GL itself reports, the pixels of the
// picture and a snapshot of GL state. GLUT has to be initialised before a box is drawn, since the
// glyphs come from its font. Each window size then gets its own context, and kept glyphs are
// forgotten before that context's first box. One test compares frames and state from before and
// after the boxes, one sorts the pixels of a box by colour, and one compares a box with the same
// text drawn by GLUT calls alone.
void initialiseGlut() {
    static bool done = false;
    if (done) return;
    int argc = 1;
    char name[] = "text_box_test";
    char* argv[] = {name, nullptr};
    // GLUT takes one initialisation per process, so the static flag lets each test ask for it in
    // whatever order the tests run. The name is a writable array because glutInit may rearrange
    // the arguments.
    glutInit(&argc, argv);  // for the fonts; no window is made
    done = true;
}

using Picture = std::vector<std::uint8_t>;

// Rows come bottom first, as GL stores them, so pixel (x, y) starts at byte (y * width + x) * 4
// with y counted upwards. The tests index the picture by this rule.
Picture readAll(int width, int height) {
    Picture rgba(static_cast<std::size_t>(width) * height * 4);
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

// A frame's state as the viewer's frame leaves it before the panels: the
// view pushed on the projection stack, a modelview of its own, one light,
// depth test, a bound texture, the scene's colour.
void sceneState(int width, int height) {
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, double(width) / height, 1.0, 100.0);
    // Leaves the projection stack two deep with the view only on the upper matrix, so a push or
    // pop too many shows in the depth as well as in the matrix.
    glPushMatrix();
    gluLookAt(0.0, 0.0, 5.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.5f, 0.0f, 0.0f);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    const GLfloat lightPosition[] = {3.0f, 3.0f, 3.0f, 1.0f};
    // GL transforms the position by the modelview of this moment, so the translation above must
    // come first: the light ends at (3.5, 3, 3) in eye space.
    glLightfv(GL_LIGHT0, GL_POSITION, lightPosition);
    static const std::uint8_t texels[] = {200, 100, 50, 255, 50, 100, 200, 255, 50, 100, 200, 255, 200, 100, 50, 255};
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    // The default minifying filter wants mipmaps. With only level 0 uploaded the texture would be
    // incomplete and the quads would be drawn untextured.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glEnable(GL_TEXTURE_2D);
    // Neither this mode nor the alignment of 8 below is GL's default, so a box that puts defaults
    // back instead of the values it found is caught by the state comparison.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
    glColor4f(0.6f, 0.6f, 1.0f, 1.0f);
    // Comes after the matrices, light and colour because GL transforms and lights the raster
    // position at this call and keeps the result, which readState() reads back.
    glRasterPos3f(0.1f, 0.2f, 0.3f);
}

// A lit, textured, depth-tested pair of quads: whatever of that state the
// box left changed shows in its pixels.
void drawScene() {
    glClearColor(0.2f, 0.2f, 1.0f, 0.0f);
    // The clear obeys the write masks and the scissor box, so one of those left changed by a text
    // box also shows in the next frame.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBegin(GL_QUADS);
    glNormal3f(0.0f, 0.0f, 1.0f);
    glTexCoord2f(0, 0), glVertex3f(-2.0f, -1.5f, 0.0f);
    glTexCoord2f(1, 0), glVertex3f(1.0f, -1.5f, 0.0f);
    glTexCoord2f(1, 1), glVertex3f(1.0f, 1.5f, 0.0f);
    glTexCoord2f(0, 1), glVertex3f(-2.0f, 1.5f, 0.0f);
    glNormal3f(0.3f, 0.0f, 1.0f);  // behind the first where they overlap
    glTexCoord2f(0, 0), glVertex3f(-1.0f, -1.0f, -1.0f);
    glTexCoord2f(1, 0), glVertex3f(2.5f, -1.0f, -1.0f);
    glTexCoord2f(1, 1), glVertex3f(2.5f, 1.0f, -1.0f);
    glTexCoord2f(0, 1), glVertex3f(-1.0f, 1.0f, -1.0f);
    glEnd();
}

// The floats are compared exactly: a value restored from a saved copy matches bit for bit, while
// one recomputed, say by undoing a translation, may not. A field added here must also be filled in
// readState(), or both snapshots hold its default and the comparison passes without testing
// anything.
struct State {
    std::array<GLfloat, 16> projection{}, modelview{};
    std::array<GLfloat, 4> colour{}, rasterPosition{}, rasterColour{}, clearColour{};
    std::array<GLint, 4> viewport{};
    GLint matrixMode = 0, projectionDepth = 0, modelviewDepth = 0, attribDepth = 0, texture = 0;
    GLint blendSource = 0, blendDestination = 0, depthFunction = 0, unpackAlignment = 0, textureEnvMode = 0;
    GLint lightModelTwoSide = 0, alphaFunction = 0;
    std::array<GLint, 2> polygonMode{};
    std::vector<GLboolean> enabled;

    bool operator==(const State&) const = default;
};

State readState() {
    State s;
    glGetFloatv(GL_PROJECTION_MATRIX, s.projection.data());
    glGetFloatv(GL_MODELVIEW_MATRIX, s.modelview.data());
    glGetFloatv(GL_CURRENT_COLOR, s.colour.data());
    glGetFloatv(GL_CURRENT_RASTER_POSITION, s.rasterPosition.data());
    glGetFloatv(GL_CURRENT_RASTER_COLOR, s.rasterColour.data());
    glGetFloatv(GL_COLOR_CLEAR_VALUE, s.clearColour.data());
    glGetIntegerv(GL_VIEWPORT, s.viewport.data());
    glGetIntegerv(GL_MATRIX_MODE, &s.matrixMode);
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &s.projectionDepth);
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &s.modelviewDepth);
    glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &s.attribDepth);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &s.texture);
    glGetIntegerv(GL_BLEND_SRC, &s.blendSource);
    glGetIntegerv(GL_BLEND_DST, &s.blendDestination);
    glGetIntegerv(GL_DEPTH_FUNC, &s.depthFunction);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &s.unpackAlignment);
    // GL returns two values here, the front and the back mode, hence the array of two.
    glGetIntegerv(GL_POLYGON_MODE, s.polygonMode.data());
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &s.textureEnvMode);
    glGetIntegerv(GL_LIGHT_MODEL_TWO_SIDE, &s.lightModelTwoSide);
    glGetIntegerv(GL_ALPHA_TEST_FUNC, &s.alphaFunction);
    // The flags are stored without names, in this order. Two snapshots compare correctly because
    // both are filled by this same loop.
    for (const GLenum cap : {GL_LIGHTING, GL_LIGHT0, GL_DEPTH_TEST, GL_TEXTURE_2D, GL_BLEND, GL_CULL_FACE, GL_FOG,
                             GL_ALPHA_TEST, GL_COLOR_MATERIAL, GL_NORMALIZE})
        s.enabled.push_back(glIsEnabled(cap));
    return s;
}

struct Size {
    int width, height;
};

TEST(TextBox, GivesBackEveryStateItChangesSoTheNextFrameIsTheSame) {
    initialiseGlut();
    for (const Size size : {Size{640, 480}, Size{1920, 1080}}) {
        SCOPED_TRACE(size.width);
        HeadlessGL gl(size.width, size.height);
        forgetTextBoxGlyphs();
        sceneState(size.width, size.height);
        drawScene();
        const Picture plain = readAll(size.width, size.height);
        const State before = readState();

        // Two boxes, because the first after forgetting the glyphs reads them back from GLUT's
        // drawing and the second uses the texture made from them: both paths have to restore the
        // state.
        drawTextBox(helpLines("data/scene.txt (solid)"), Corner::TopLeft, size.width, size.height);
        drawTextBox(statusLines(StatusFacts{}), Corner::BottomLeft, size.width, size.height);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        EXPECT_TRUE(readState() == before) << "the boxes left GL state changed";
        // Without this check a box that drew nothing would pass the two comparisons around it.
        EXPECT_NE(readAll(size.width, size.height), plain) << "nothing was drawn";

        drawScene();  // the next frame, drawn after the boxes
        EXPECT_EQ(readAll(size.width, size.height), plain) << "the frame after the boxes differs";
    }
}

// The tolerance takes up the rounding of blending: 0.35 of 51 is 17.85 and 0.35 of 255 is 89.25,
// looked for below as 18 and 89.
bool near(std::uint8_t a, int b, int tolerance = 2) { return std::abs(int(a) - b) <= tolerance; }

TEST(TextBox, DimsItsBoxAndWritesEachLineInsideIt) {
    initialiseGlut();
    const std::vector<std::string> lines = helpLines("");
    for (const Size size : {Size{640, 480}, Size{1920, 1080}}) {
        SCOPED_TRACE(size.width);
        HeadlessGL gl(size.width, size.height);
        forgetTextBoxGlyphs();
        glClearColor(0.2f, 0.2f, 1.0f, 0.0f);  // 51, 51, 255
        glClear(GL_COLOR_BUFFER_BIT);
        drawTextBox(lines, Corner::TopLeft, size.width, size.height);
        const Picture picture = readAll(size.width, size.height);
        const TextBox box = textBoxFor(lines, Corner::TopLeft, size.height);

        // Text pixels counted per row, with row 0 at the bottom of the window, so that each line's
        // band can be summed afterwards.
        std::vector<int> litRows(static_cast<std::size_t>(size.height), 0);
        int dimmed = 0, other = 0;
        for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x) {
                const std::uint8_t* p = &picture[(static_cast<std::size_t>(y) * size.width + x) * 4];
                const bool inside = box.x <= x && x < box.x + box.width && box.y <= y && y < box.y + box.height;
                if (!inside) {
                    // An assertion, so the first stray pixel ends the test instead of printing a
                    // message for each of up to two million.
                    ASSERT_TRUE(near(p[0], 51) && near(p[1], 51) && near(p[2], 255))
                        << "drawn outside the box at " << x << "," << y;
                } else if (near(p[0], 18) && near(p[1], 18) && near(p[2], 89)) {  // 0.35 of the background
                    ++dimmed;
                } else if (near(p[0], 255) && near(p[1], 255) && near(p[2], 217)) {  // the text's colour
                    ++litRows[std::size_t(y)];
                    ASSERT_TRUE(box.textX <= x && x < box.x + box.width - kBoxPadding + 1) << x << "," << y;
                } else {
                    ++other;
                }
            }
        // A pixel in the box is either dimmed background or full text colour. Smoothed or half
        // transparent glyph edges would be counted here.
        EXPECT_EQ(other, 0);
        EXPECT_GT(dimmed, box.width * box.height / 2);
        // Every line's band, kLineHeight high from its baseline's cell,
        // holds text.
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const int top = box.y + box.height - kBoxPadding - static_cast<int>(i) * kLineHeight;
            int lit = 0;
            for (int y = top - kLineHeight; y < top; ++y) lit += litRows[std::size_t(y)];
            // Asks for more than 10 lit pixels per four characters: a line of 40 needs over 100. A
            // line of fewer than four still needs one, so a blank line in the help would fail.
            EXPECT_GT(lit, 10 * static_cast<int>(lines[i].size() / 4)) << lines[i];
        }
    }
}

// The box as GLUT alone would draw it: each character's bitmap from the
// raster position, one after the other.
void drawWithGlutAlone(const std::vector<std::string>& lines, const TextBox& box, int width, int height) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, width, 0.0, height, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4ub(0, 0, 0, 166);  // 0.65 of black over the scene
    glRecti(box.x, box.y, box.x + box.width, box.y + box.height);
    glDisable(GL_BLEND);
    // Set before glRasterPos2i, which takes the current colour along with the position. A colour
    // set after it would not reach the bitmaps.
    glColor4ub(255, 255, 217, 255);
    int baseline = box.firstBaseline;
    for (const std::string& line : lines) {
        glRasterPos2i(box.textX, baseline);
        // Each call moves the raster position on by the character's width, so a line needs only
        // its starting position.
        for (const char c : line) glutBitmapCharacter(GLUT_BITMAP_9_BY_15, static_cast<unsigned char>(c));
        baseline -= kLineHeight;
    }
}

TEST(TextBox, DrawsTheVeryPixelsOfGlutsOwnGlyphs) {
    // Every printable character, in the box's texture path (first box: the
    // glyphs read back; second: the texture made then), in a window too
    // small for the texture, and by GLUT alone: one picture.
    initialiseGlut();
    std::string all;
    for (int c = 32; c < 127; ++c) all += static_cast<char>(c);
    // The 95 printable characters make lines of 48 and 47. The last line holds one byte below the
    // range, the first one above it, and one that is negative where char is signed.
    const std::vector<std::string> lines = {all.substr(0, 48), all.substr(48), "~{|}` \\ \"'?", "\t\x7f\xe9"};
    std::vector<std::string> shown = lines;
    shown.back() = "???";  // characters outside ' ' to '~' show as '?'
    for (const Size size : {Size{640, 480}, Size{480, 120}}) {
        SCOPED_TRACE(size.width);
        // Measured from the raw lines but used for the shown ones too, which works because the
        // replacement has the same three characters.
        const TextBox box = textBoxFor(lines, Corner::BottomLeft, size.height);
        HeadlessGL gl(size.width, size.height);
        glClearColor(0.2f, 0.6f, 0.3f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        drawWithGlutAlone(shown, box, size.width, size.height);
        const Picture reference = readAll(size.width, size.height);

        // Forgotten after the reference is drawn, so pass 0 starts without glyphs and pass 1 finds
        // what pass 0 left.
        forgetTextBoxGlyphs();
        for (int time = 0; time < 2; ++time) {
            glClear(GL_COLOR_BUFFER_BIT);
            drawTextBox(lines, Corner::BottomLeft, size.width, size.height);
            const Picture drawn = readAll(size.width, size.height);
            int differing = 0, first = -1;
            for (std::size_t i = 0; i < drawn.size(); i += 4) {
                // Compares red, green and blue only; alpha is left out.
                if (std::equal(&drawn[i], &drawn[i] + 3, &reference[i])) continue;
                if (first < 0) first = static_cast<int>(i / 4);
                ++differing;
            }
            EXPECT_EQ(differing, 0) << "time " << time << ", the first at " << first % size.width << ","
                                    << first / size.width;
        }
    }
}

}  // namespace
