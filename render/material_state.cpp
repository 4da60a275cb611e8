/*
 * Turns a material into OpenGL's current lighting or colour state, which the geometry sent next
 * picks up. The two overloads follow the same steps and differ in the alpha they give the colours.
 * Nothing is restored here: MeshObject::draw puts an attribute push and pop of the lighting group
 * around its call. Calls must stay outside glBegin and glEnd, where glIsEnabled and glLightModeli
 * are not allowed.
 */
#include "render/material_state.h"

#include <GL/gl.h>

namespace render {

void applyMaterial(const Material& material) {
    // With two-sided lighting off, OpenGL lights back faces with the front material too; with it
    // on, the back has a material of its own to set.
    const GLenum face = material.twoSided ? GL_FRONT_AND_BACK : GL_FRONT;
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, material.twoSided ? 1 : 0);
    if (glIsEnabled(GL_LIGHTING)) {
        // A texture carries the surface colour, so lighting only shades it.
        const GLfloat white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        const GLfloat diffuse[4] = {material.diffuse[0], material.diffuse[1], material.diffuse[2], 1.0f};
        const GLfloat ambient[4] = {material.ambient[0], material.ambient[1], material.ambient[2], 1.0f};
        const float strength = material.shininessStrength;
        // A specular of 0.8 at strength 0.5 is sent as 0.4; strength 0 removes the highlight.
        const GLfloat specular[4] = {material.specular[0] * strength, material.specular[1] * strength,
                                     material.specular[2] * strength, 1.0f};
        glMaterialfv(face, GL_DIFFUSE, material.textured ? white : diffuse);
        glMaterialfv(face, GL_AMBIENT, ambient);
        glMaterialfv(face, GL_SPECULAR, specular);
        // OpenGL accepts exponents from 0 to 128, so a shininess of 0.25 becomes 32.
        glMaterialf(face, GL_SHININESS, material.shininess * 128.0f);
    } else {
        glColor3fv(material.diffuse.data());
    }
}



void applyMaterial(const Material& material, float alpha) {
    const GLenum face = material.twoSided ? GL_FRONT_AND_BACK : GL_FRONT;
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, material.twoSided ? 1 : 0);
    if (glIsEnabled(GL_LIGHTING)) {
        // Lit, the fragment's alpha is the diffuse colour's.
        const GLfloat white[4] = {1.0f, 1.0f, 1.0f, alpha};
        const GLfloat diffuse[4] = {material.diffuse[0], material.diffuse[1], material.diffuse[2], alpha};
        const GLfloat ambient[4] = {material.ambient[0], material.ambient[1], material.ambient[2], alpha};
        const float strength = material.shininessStrength;
        const GLfloat specular[4] = {material.specular[0] * strength, material.specular[1] * strength,
                                     material.specular[2] * strength, alpha};
        // `white` carries `alpha` as well, so a textured material fades like an untextured one.
        glMaterialfv(face, GL_DIFFUSE, material.textured ? white : diffuse);
        glMaterialfv(face, GL_AMBIENT, ambient);
        glMaterialfv(face, GL_SPECULAR, specular);
        glMaterialf(face, GL_SHININESS, material.shininess * 128.0f);
    } else {
        glColor4f(material.diffuse[0], material.diffuse[1], material.diffuse[2], alpha);
    }
}

}  // namespace render
