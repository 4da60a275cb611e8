#include "app/edge/text_box.h"

#include <GL/glut.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "platform/console.h"

namespace {

// GLUT draws a character as a bitmap of its own, and Mesa's software
// renderer makes a texture and draws a square for every one: the help
// panel's 700 characters would cost a fifth of a frame. So the font's
// printable characters are drawn with GLUT once and read back as masks; a
// box's lines become one texture, put together from those masks when the
// lines change, and a frame draws one textured square: the very pixels
// GLUT's characters would give.
constexpr int kFirstChar = 32;
constexpr int kCharCount = 95;  // ' ' to '~'
constexpr int kColumns = 16;
constexpr int kRows = (kCharCount + kColumns - 1) / kColumns;
// A glyph's cell, with room round its 9 by 15 pixels, and where in the cell
// the raster position stands that GLUT draws it from.
constexpr int kCellWidth = 16;
constexpr int kCellHeight = 21;
constexpr int kPenX = 3;
constexpr int kPenY = 5;
constexpr int kGlyphsWidth = kColumns * kCellWidth;  // 256
constexpr int kGlyphsHeight = kRows * kCellHeight;   // 126

// One byte a pixel, 1 where a glyph is lit, rows bottom first; empty until read.
std::vector<std::uint8_t> glyphMasks;

// The glyph a character is drawn with: its own from ' ' to '~', else '?'.
int glyphOf(char c) {
    const int code = static_cast<unsigned char>(c);
    return code >= kFirstChar && code < kFirstChar + kCharCount ? code : '?';
}

void neutralPixelStore() {
    for (const GLenum name : {GL_PACK_ROW_LENGTH, GL_PACK_SKIP_ROWS, GL_PACK_SKIP_PIXELS, GL_UNPACK_ROW_LENGTH,
                              GL_UNPACK_SKIP_ROWS, GL_UNPACK_SKIP_PIXELS})
        glPixelStorei(name, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
    glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_FALSE);
    glPixelStorei(GL_PACK_SWAP_BYTES, GL_FALSE);
}

// Draws the glyphs white on black in the window's bottom-left corner, keeps
// what is lit, and puts the frame's pixels there back as they were. Returns
// false, reading nothing, when the window is too small for them. The pixel
// store is neutral, blending, texturing and the depth test off.
bool readGlyphMasks(int windowWidth, int windowHeight) {
    if (windowWidth < kGlyphsWidth || windowHeight < kGlyphsHeight) return false;
    std::vector<GLubyte> frame(std::size_t(kGlyphsWidth) * kGlyphsHeight * 4);
    std::vector<GLubyte> drawn(frame.size());
    glReadPixels(0, 0, kGlyphsWidth, kGlyphsHeight, GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
    glColor3f(0.0f, 0.0f, 0.0f);
    glRecti(0, 0, kGlyphsWidth, kGlyphsHeight);
    glColor3f(1.0f, 1.0f, 1.0f);
    for (int i = 0; i < kCharCount; ++i) {
        glRasterPos2i((i % kColumns) * kCellWidth + kPenX, (i / kColumns) * kCellHeight + kPenY);
        glutBitmapCharacter(GLUT_BITMAP_9_BY_15, kFirstChar + i);
    }
    glReadPixels(0, 0, kGlyphsWidth, kGlyphsHeight, GL_RGBA, GL_UNSIGNED_BYTE, drawn.data());
    glRasterPos2i(0, 0);
    glDrawPixels(kGlyphsWidth, kGlyphsHeight, GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
    glyphMasks.assign(std::size_t(kGlyphsWidth) * kGlyphsHeight, 0);
    for (std::size_t i = 0; i < glyphMasks.size(); ++i) glyphMasks[i] = drawn[i * 4] > 127 ? 1 : 0;
    return true;
}

// The text's colour, and the box's: black over the scene at 0.65.
constexpr GLubyte kText[4] = {255, 255, 217, 255};
constexpr GLubyte kDim[4] = {0, 0, 0, 166};

// The whole box as one picture of the box's size in the lower-left corner
// of a texture of `texWidth` columns, rows bottom first: the dimming
// colour, and the text's where a glyph is lit.
std::vector<GLubyte> boxPicture(const std::vector<std::string>& lines, const TextBox& box, int texWidth, int texHeight) {
    std::vector<GLubyte> texels(std::size_t(texWidth) * texHeight * 4, 0);
    for (std::size_t i = 0; i < texels.size(); i += 4) std::copy(kDim, kDim + 4, &texels[i]);
    int baseline = box.firstBaseline - box.y;
    for (const std::string& line : lines) {
        int pen = box.textX - box.x;
        for (const char c : line) {
            const int glyph = glyphOf(c) - kFirstChar;
            const int cellX = (glyph % kColumns) * kCellWidth, cellY = (glyph / kColumns) * kCellHeight;
            for (int y = 0; y < kCellHeight; ++y) {
                const int row = baseline - kPenY + y;
                if (row < 0 || row >= box.height) continue;
                for (int x = 0; x < kCellWidth; ++x) {
                    const int column = pen - kPenX + x;
                    if (column < 0 || column >= box.width) continue;
                    if (glyphMasks[std::size_t(cellY + y) * kGlyphsWidth + std::size_t(cellX + x)] != 0)
                        std::copy(kText, kText + 4, &texels[(std::size_t(row) * texWidth + std::size_t(column)) * 4]);
                }
            }
            pen += kCharWidth;
        }
        baseline -= kLineHeight;
    }
    return texels;
}

int powerOfTwoFrom(int n) {
    int p = 1;
    while (p < n) p *= 2;
    return p;
}

// The texture of each corner's box, with the lines it shows: made again
// when they change.
struct Made {
    std::vector<std::string> lines;
    int width = 0, height = 0;        // the box's
    int texWidth = 0, texHeight = 0;  // the texture's, powers of two
    GLuint texture = 0;
};
Made made[2];

const Made& textureFor(const std::vector<std::string>& lines, Corner corner, const TextBox& box) {
    Made& m = made[corner == Corner::TopLeft ? 0 : 1];
    if (m.texture != 0 && m.lines == lines && m.width == box.width && m.height == box.height) return m;
    if (m.texture == 0) glGenTextures(1, &m.texture);
    glBindTexture(GL_TEXTURE_2D, m.texture);
    const int texWidth = powerOfTwoFrom(box.width), texHeight = powerOfTwoFrom(box.height);
    const std::vector<GLubyte> texels = boxPicture(lines, box, texWidth, texHeight);
    if (texWidth != m.texWidth || texHeight != m.texHeight) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, texWidth, texHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    } else {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, texWidth, texHeight, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    }
    m.lines = lines;
    m.width = box.width, m.height = box.height;
    m.texWidth = texWidth, m.texHeight = texHeight;
    return m;
}

// One square over the box, its texture blended: dimming and text in one go.
void drawWithTexture(const std::vector<std::string>& lines, Corner corner, const TextBox& box) {
    const Made& m = textureFor(lines, corner, box);
    glBindTexture(GL_TEXTURE_2D, m.texture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const float s = float(box.width) / float(m.texWidth), t = float(box.height) / float(m.texHeight);
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f), glVertex2i(box.x, box.y);
    glTexCoord2f(s, 0.0f), glVertex2i(box.x + box.width, box.y);
    glTexCoord2f(s, t), glVertex2i(box.x + box.width, box.y + box.height);
    glTexCoord2f(0.0f, t), glVertex2i(box.x, box.y + box.height);
    glEnd();
}

void drawWithGlut(const std::vector<std::string>& lines, const TextBox& box) {
    int baseline = box.firstBaseline;
    for (const std::string& line : lines) {
        glRasterPos2i(box.textX, baseline);
        for (const char c : line) glutBitmapCharacter(GLUT_BITMAP_9_BY_15, glyphOf(c));
        baseline -= kLineHeight;
    }
}

}  // namespace

void forgetTextBoxGlyphs() {
    glyphMasks.clear();
    for (Made& m : made) m = Made{};  // their textures went with the context
}

void drawTextBox(const std::vector<std::string>& lines, Corner corner, int windowWidth, int windowHeight) {
    const TextBox box = textBoxFor(lines, corner, windowHeight);
    // Only the groups changed below: the whole state costs more to push and
    // to put back, every frame a box shows.
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_COLOR_BUFFER_BIT | GL_TEXTURE_BIT | GL_TRANSFORM_BIT |
                 GL_POLYGON_BIT);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    neutralPixelStore();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0.0, windowWidth, 0.0, windowHeight, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();

    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glDisable(GL_CULL_FACE);
    glDisable(GL_FOG);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_BLEND);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    const bool masks = !glyphMasks.empty() || readGlyphMasks(windowWidth, windowHeight);

    // The scene shows through, dimmed to a third: text stays legible on sky
    // and grass alike.
    if (masks) {
        drawWithTexture(lines, corner, box);
    } else {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glColor4ub(kDim[0], kDim[1], kDim[2], kDim[3]);
        glRecti(box.x, box.y, box.x + box.width, box.y + box.height);
        glDisable(GL_BLEND);
        glColor4ub(kText[0], kText[1], kText[2], kText[3]);
        drawWithGlut(lines, box);
    }

    glPopMatrix();  // the modelview
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glPopClientAttrib();
    glPopAttrib();  // the matrix mode with the rest
}

void echoPanelLines(const char* tag, const std::vector<std::string>& lines, std::vector<std::string>& last) {
    static const bool echo = std::getenv("DOLMIRA_PANEL_ECHO") != nullptr;
    if (!echo || lines == last) return;
    for (const std::string& line : lines) platform::printLine(std::string(tag) + line);
    last = lines;
}
