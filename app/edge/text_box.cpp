#include "app/edge/text_box.h"

#include <GL/glut.h>

#include <cstdlib>

#include "platform/console.h"

void drawTextBox(const std::vector<std::string>& lines, Corner corner, int windowWidth, int windowHeight) {
    const TextBox box = textBoxFor(lines, corner, windowHeight);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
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
    glDisable(GL_CULL_FACE);
    glDisable(GL_FOG);
    glDisable(GL_ALPHA_TEST);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    // The scene shows through, dimmed to a third: text stays legible on sky
    // and grass alike.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(0.0f, 0.0f, 0.0f, 0.65f);
    glRecti(box.x, box.y, box.x + box.width, box.y + box.height);
    glDisable(GL_BLEND);

    glColor3f(1.0f, 1.0f, 0.85f);
    int baseline = box.firstBaseline;
    for (const std::string& line : lines) {
        glRasterPos2i(box.textX, baseline);
        for (const char c : line) glutBitmapCharacter(GLUT_BITMAP_9_BY_15, static_cast<unsigned char>(c));
        baseline -= kLineHeight;
    }

    glPopMatrix();  // the modelview
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glPopAttrib();  // the matrix mode with the rest
}

void echoPanelLines(const char* tag, const std::vector<std::string>& lines, std::vector<std::string>& last) {
    static const bool echo = std::getenv("DOLMIRA_PANEL_ECHO") != nullptr;
    if (!echo || lines == last) return;
    for (const std::string& line : lines) platform::printLine(std::string(tag) + line);
    last = lines;
}
