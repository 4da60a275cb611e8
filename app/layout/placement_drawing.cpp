/*
 * Draws each placement inside its own push and pop, so no transform reaches the next; texturing
 * stays enabled.
 */
#include "app/layout/placement_drawing.h"

#include <GL/gl.h>

void drawPlacements(const FileLayout& file) {
    glEnable(GL_TEXTURE_2D);
    for (const PlacedModel& p : file.placements) {
        glPushMatrix();
        glTranslatef(p.x, p.y, p.z);
        glRotatef(p.turn, 0.0f, 1.0f, 0.0f);
        p.model->draw(0, false);
        glPopMatrix();
    }
}
