// Modern meshes from vertex arrays: per batch the texture and material are
// set on every draw, outside any list, and the triangles go through one
// glDrawElements, or the display list it was recorded into.
#include "render/batch_draw.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "render/material_state.h"

namespace render {
namespace {

// Texels at or below this alpha are cut out of an opaque surface.
constexpr float kCutOut = 0.5f;

const Material& materialOf(const Model3DS& model, const std::string& name) {
    // A name the model does not define is OpenGL's own default material.
    static const Material kUnowned;
    const auto found = model.materials.find(name);
    return found == model.materials.end() ? kUnowned : found->second;
}

bool isTransparent(const Material& material) { return material.transparency > 0.0f; }

bool inPass(const Material& material, BatchPass pass) {
    return isTransparent(material) == (pass == BatchPass::Transparent);
}

// The vertices every array holds; indices are built below it.
std::size_t vertexCount(const DrawBatch& batch) { return std::min(batch.positions.size(), batch.normals.size()) / 3; }

// The corners drawn: three per listed triangle, or every vertex in order.
std::size_t cornerCount(const DrawBatch& batch) {
    const std::size_t vertices = vertexCount(batch);
    if (vertices == 0) return 0;
    return (batch.indices.empty() ? vertices : batch.indices.size()) / 3 * 3;
}

// Points the arrays at `batch` and draws its triangles: by their vertex
// numbers, or without any its vertices in order. Texture coordinates
// come from the batch when the material is textured and the batch has them
// for every vertex; a textured batch without them takes (0, 0).
void sendBatch(const DrawBatch& batch, bool ownCoordinates) {
    const std::size_t vertices = vertexCount(batch);
    const std::size_t corners = cornerCount(batch);
    if (corners == 0) return;
    glVertexPointer(3, GL_FLOAT, 0, batch.positions.data());
    glNormalPointer(GL_FLOAT, 0, batch.normals.data());
    if (ownCoordinates && batch.texCoords.size() / 2 >= vertices) {
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, 0, batch.texCoords.data());
    } else {
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        if (ownCoordinates) glTexCoord2f(0.0f, 0.0f);
    }
    if (batch.indices.empty())
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(corners));
    else
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(corners), GL_UNSIGNED_INT, batch.indices.data());
}

// The lengths of the matrix's three axes: whether it scales (normals then
// need GL_NORMALIZE), and whether it mirrors (the winding turns over).
struct Placement {
    bool scales = false;
    bool mirrors = false;
};

Placement placementOf(const Matrix4& m) {
    Placement p;
    for (int axis = 0; axis < 3; ++axis) {
        const float* c = m.data() + 4 * axis;
        const float length = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
        if (std::fabs(length - 1.0f) > 1e-4f) p.scales = true;
    }
    const float det = m[0] * (m[5] * m[10] - m[6] * m[9]) - m[4] * (m[1] * m[10] - m[2] * m[9]) +
                      m[8] * (m[1] * m[6] - m[2] * m[5]);
    p.mirrors = det < 0.0f;
    return p;
}

// One mesh's batches of `pass`, at the current matrix.
void drawMesh(const Model3DS& model, const MeshObject& mesh, BatchPass pass, std::uint32_t overrideTexture) {
    for (const DrawBatch& batch : mesh.batches) {
        const Material& material = materialOf(model, batch.material);
        if (!inPass(material, pass)) continue;
        const bool textured = overrideTexture == 0 && material.textured;
        glBindTexture(GL_TEXTURE_2D, overrideTexture != 0 ? overrideTexture : textured ? material.texture : 0);
        glPushAttrib(GL_LIGHTING_BIT | GL_CURRENT_BIT | GL_COLOR_BUFFER_BIT);
        applyMaterial(material, 1.0f - std::clamp(material.transparency, 0.0f, 1.0f));
        // A flat batch carries each triangle's face normal at its last corner,
        // the one GL_FLAT lights the whole triangle by. With a point light
        // that corner's position is the one lit too: what flat shading is.
        if (batch.flat) glShadeModel(GL_FLAT);
        if (textured && material.mapHasAlpha) {
            glEnable(GL_ALPHA_TEST);
            // Blended, only the texels that show nothing are left out.
            glAlphaFunc(GL_GREATER, pass == BatchPass::Opaque ? kCutOut : 0.0f);
        }
        if (batch.displayList != 0)
            glCallList(batch.displayList);
        else
            sendBatch(batch, textured);
        glPopAttrib();
    }
}

}  // namespace

void drawBatches(Model3DS& model, BatchPass pass, std::uint32_t overrideTexture, bool centred) {
    const bool normalizeWasOn = glIsEnabled(GL_NORMALIZE) == GL_TRUE;
    GLint frontFace = GL_CCW;
    glGetIntegerv(GL_FRONT_FACE, &frontFace);
    const GLenum mirrored = frontFace == GL_CCW ? GL_CW : GL_CCW;

    glPushAttrib(GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT | GL_COLOR_BUFFER_BIT);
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
    if (pass == BatchPass::Transparent) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
    }
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);

    glPushMatrix();
    if (centred) glTranslatef(-model.centre[0], -model.centre[1], -model.centre[2]);
    for (const MeshObject& mesh : model.meshes) {
        if (mesh.hidden) continue;
        if (mesh.placements.empty()) {
            drawMesh(model, mesh, pass, overrideTexture);
            continue;
        }
        for (const Matrix4& matrix : mesh.placements) {
            const Placement placement = placementOf(matrix);
            glPushMatrix();
            glMultMatrixf(matrix.data());
            // Normals are rescaled only where a placement scales them.
            if (placement.scales && !normalizeWasOn) glEnable(GL_NORMALIZE);
            if (placement.mirrors) glFrontFace(mirrored);
            drawMesh(model, mesh, pass, overrideTexture);
            if (placement.mirrors) glFrontFace(static_cast<GLenum>(frontFace));
            if (placement.scales && !normalizeWasOn) glDisable(GL_NORMALIZE);
            glPopMatrix();
        }
    }
    glPopMatrix();

    glPopClientAttrib();
    glPopAttrib();
}

void drawBatchesAlone(Model3DS& model, std::uint32_t overrideTexture, bool centred) {
    drawBatches(model, BatchPass::Opaque, overrideTexture, centred);
    drawBatches(model, BatchPass::Transparent, overrideTexture, centred);
}

bool recordBatchLists(Model3DS& model, std::size_t meshCount) {
    std::size_t recorded = 0;
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    bool all = true;
    for (MeshObject& mesh : model.meshes) {
        const bool pending = std::any_of(mesh.batches.begin(), mesh.batches.end(),
                                         [](const DrawBatch& b) { return b.displayList == 0; });
        if (!pending) continue;
        if (recorded == meshCount) {
            all = false;
            break;
        }
        for (DrawBatch& batch : mesh.batches) {
            if (batch.displayList != 0) continue;
            const GLuint list = glGenLists(1);
            if (list == 0) continue;  // out of names: the arrays keep drawing it
            // Client state is not recorded: the arrays are read as the list is made.
            const Material& material = materialOf(model, batch.material);
            glNewList(list, GL_COMPILE);
            sendBatch(batch, material.textured);
            glEndList();
            batch.displayList = list;
        }
        ++recorded;
    }
    glPopClientAttrib();
    return all;
}

void compactBatches(std::vector<DrawBatch>& batches, const std::map<std::string, Material>& materials) {
    for (DrawBatch& batch : batches) {
        const auto material = materials.find(batch.material);
        if (material == materials.end() || !material->second.textured) std::vector<float>().swap(batch.texCoords);
        const std::vector<std::uint32_t>& indices = batch.indices;
        bool sequential = indices.size() == vertexCount(batch) && indices.size() % 3 == 0;
        for (std::size_t i = 0; sequential && i < indices.size(); ++i) sequential = indices[i] == i;
        if (sequential) std::vector<std::uint32_t>().swap(batch.indices);
    }
}

void releaseBatchLists(Model3DS& model) {
    for (MeshObject& mesh : model.meshes) {
        for (DrawBatch& batch : mesh.batches) {
            if (batch.displayList != 0) glDeleteLists(batch.displayList, 1);
            batch.displayList = 0;
        }
    }
}

std::size_t drawnBatchTriangles(const Model3DS& model) {
    std::size_t triangles = 0;
    for (const MeshObject& mesh : model.meshes) {
        if (mesh.hidden) continue;
        std::size_t once = 0;
        for (const DrawBatch& batch : mesh.batches) once += cornerCount(batch) / 3;
        triangles += once * std::max<std::size_t>(1, mesh.placements.size());
    }
    return triangles;
}

}  // namespace render
