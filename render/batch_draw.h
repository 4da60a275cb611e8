// Drawing the meshes of a model loaded with `modernMeshes`: each mesh's
// batches (per material, smooth or flat) from vertex arrays, opaque and
// transparent apart, each mesh once per placement.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "model/model_types.h"

namespace render {

enum class BatchPass {
    Opaque,       // materials without transparency; maps with alpha cut out
    Transparent,  // alpha 1 - transparency, blended, depth tested but not written
};

// Draws the batches of `model`'s shown meshes that belong to `pass`, as
// Model3DS::draw would (texture generation only with an override texture,
// the centre moved to the origin when `centred`), every GL state given back.
// A batch with a display list replays it; any other is sent from its arrays.
// Drawing every model's opaque pass before any transparent one lets the
// transparent surfaces show what lies behind them in every model.
void drawBatches(Model3DS& model, BatchPass pass, std::uint32_t overrideTexture = 0, bool centred = false);

// Both passes, the opaque first: a model drawn alone (Model3DS::draw).
void drawBatchesAlone(Model3DS& model, std::uint32_t overrideTexture, bool centred);

// Records the batches of up to `meshCount` meshes not yet recorded into
// display lists of their own; gives whether every batch of the model is
// recorded now. No pixel is drawn.
bool recordBatchLists(Model3DS& model, std::size_t meshCount);

// What a batch need not hold, let go once it is built: the vertex numbers of
// a batch that lists every vertex once, in order (a faceted mesh: no corner
// shared), which then draws its vertices in order (glDrawArrays, which Mesa's
// software renderer does in half the time of the same triangles by number);
// the texture coordinates of a batch whose material in `materials` has no
// map (an override texture has generated ones).
void compactBatches(std::vector<DrawBatch>& batches, const std::map<std::string, Material>& materials);

// Deletes the batches' display lists (the arrays stay, and draw).
void releaseBatchLists(Model3DS& model);

// The triangles a frame draws of `model`: every batch of each shown mesh,
// once per placement.
std::size_t drawnBatchTriangles(const Model3DS& model);

}  // namespace render
