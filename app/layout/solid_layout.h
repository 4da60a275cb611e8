// The placed models of a scene file with a `solid` line as solid matter, and
// the body that walks them. Each model's solid form is kept between builds,
// so an edit of the file or a reloaded model builds only what changed.
#pragma once

#include <memory>
#include <optional>

#include "app/layout/placed_models.h"
#include "app/walk/body.h"
#include "app/walk/solid_world.h"

class SolidLayout {
public:
    // Solid on for `body`: the world made from `layout`'s placements as they
    // are resolved now.
    void build(const FileLayout& layout, const SolidBody& body);
    // The world made again from `layout` for the body in use; nothing
    // without solid.
    void rebuild(const FileLayout& layout);
    // Solid off: nothing kept.
    void turnOff();
    // A model whose contents changed in place (reloaded into the same
    // address) is built again the next time a world needs it.
    void forget(const Model3DS* model) { models_.forget(model); }

    // Both null while solid is off.
    const SolidWorld* world() const { return world_.get(); }
    const SolidBody* body() const { return body_ ? &*body_ : nullptr; }

private:
    SolidModelCache models_;
    std::unique_ptr<SolidWorld> world_;
    std::optional<SolidBody> body_;
};
