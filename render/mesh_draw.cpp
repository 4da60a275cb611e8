// Draws one finished mesh: per face group, the texture and lighting material
// are set on every draw, while the group's triangles go into a display list
// once (recording pass) and are replayed from it ever after.
#include "model/model_types.h"
#include "render/material_state.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstddef>

namespace {

// Sends one group's triangles. A triangle is sent only when every corner has
// a position and a normal; any other triangle is skipped whole. A textured
// corner beyond `texCoords` gets (0, 0), so it never inherits the coordinates
// of the corner sent before it.
void sendTriangles(const MeshObject& mesh, const std::vector<std::uint16_t>& list, bool textured) {
    const std::size_t usable = std::min(mesh.vertices.size(), mesh.normals.size()) / 3;
    const std::size_t uvPairs = mesh.texCoords.size() / 2;
    glBegin(GL_TRIANGLES);
    for (std::size_t t = 0; t + 3 <= list.size(); t += 3) {
        if (list[t] >= usable || list[t + 1] >= usable || list[t + 2] >= usable) continue;
        for (std::size_t k = 0; k < 3; ++k) {
            const std::size_t i = list[t + k];
            if (textured) {
                if (i < uvPairs)
                    glTexCoord2f(mesh.texCoords[2 * i], mesh.texCoords[2 * i + 1]);
                else
                    glTexCoord2f(0.0f, 0.0f);
            }
            glNormal3f(mesh.normals[3 * i], mesh.normals[3 * i + 1], mesh.normals[3 * i + 2]);
            glVertex3f(mesh.vertices[3 * i], mesh.vertices[3 * i + 1], mesh.vertices[3 * i + 2]);
        }
    }
    glEnd();
}

}  // namespace

void MeshObject::draw(std::uint32_t overrideTexture, bool record) {
    for (const auto& [materialName, list] : faceGroups) {
        // A name the model does not define gets Material's defaults, which
        // are OpenGL's own default material: an untextured neutral grey.
        static const Material kUnowned;
        const Material& material = owner != nullptr ? owner->materials[materialName] : kUnowned;

        const GLuint texture = overrideTexture != 0 ? overrideTexture : material.textured ? material.texture : 0;
        glBindTexture(GL_TEXTURE_2D, texture);
        glPushAttrib(GL_LIGHTING_BIT);
        render::applyMaterial(material);
        // The material's own `displayList` is not used here: one list per
        // material would let the last mesh recorded with that material
        // replace the geometry of every other mesh that shares it.
        if (record) {
            std::uint32_t& name = groupLists[materialName];
            if (name == 0) name = glGenLists(1);
            if (name != 0) {
                glNewList(name, GL_COMPILE);
                sendTriangles(*this, list, material.textured);
                glEndList();
            }
        } else if (const auto found = groupLists.find(materialName); found != groupLists.end() && found->second != 0) {
            glCallList(found->second);
        }
        glPopAttrib();
    }
}
