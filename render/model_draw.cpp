// Draws a whole model: the state its meshes share, an optional move of its
// centre to the origin, and the choice between recording and replaying.
#include "model/model_types.h"
#include "render/batch_draw.h"

#include <GL/gl.h>

namespace {

void restoreEnable(GLenum capability, GLboolean wasOn) {
    if (wasOn == GL_TRUE)
        glEnable(capability);
    else
        glDisable(capability);
}

}  // namespace

void Model3DS::draw(std::uint32_t overrideTexture, bool centred) {
    if (options.modernMeshes) {
        render::drawBatchesAlone(*this, overrideTexture, centred);
        drawnOnce = true;
        return;
    }
    GLboolean genS = GL_FALSE;
    GLboolean genT = GL_FALSE;
    glGetBooleanv(GL_TEXTURE_GEN_S, &genS);
    glGetBooleanv(GL_TEXTURE_GEN_T, &genT);

    glShadeModel(GL_SMOOTH);
    // An override texture has no coordinates of its own in the model, so
    // OpenGL generates them; otherwise the model's own coordinates apply.
    if (overrideTexture != 0) {
        glEnable(GL_TEXTURE_GEN_S);
        glEnable(GL_TEXTURE_GEN_T);
    } else {
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
    }

    glPushMatrix();
    if (centred) glTranslatef(-centre[0], -centre[1], -centre[2]);
    const bool record = !drawnOnce;
    for (MeshObject& mesh : meshes) mesh.draw(overrideTexture, record);
    drawnOnce = true;
    glPopMatrix();

    restoreEnable(GL_TEXTURE_GEN_S, genS);
    restoreEnable(GL_TEXTURE_GEN_T, genT);
}

void Model3DS::recordLists() {
    // Modern meshes draw from their arrays from the first frame on.
    if (drawnOnce || options.modernMeshes) return;
    // The recording pass binds textures and sets materials as it goes.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    draw(0, false);
    glPopAttrib();
}

void Model3DS::releaseGlNames() {
    render::releaseBatchLists(*this);
    for (MeshObject& mesh : meshes) {
        for (auto& [material, list] : mesh.groupLists) {
            if (list != 0) glDeleteLists(list, 1);
            list = 0;
        }
    }
    for (const std::uint32_t list : materialLists) glDeleteLists(list, 1);
    materialLists.clear();
    if (!textures.empty()) glDeleteTextures(static_cast<GLsizei>(textures.size()), textures.data());
    textures.clear();
    for (auto& [name, material] : materials) {
        material.displayList = material.texture = material.bumpTexture = 0;
        material.textured = material.bumpTextured = false;
    }
    meshes.clear();
}
