/*
 * Adds up models and triangles over whichever layout is in use, looking built-in rows up by name
 * and taking a file's models from its resolved pointers. A model placed twice counts twice.
 */
#include "app/layout/drawn_totals.h"

#include "app/layout/builtin_layout.h"
#include "app/library/model_library.h"
#include "render/batch_draw.h"

namespace {

// Null stands for a model that was not found, so callers pass lookups on unchecked.
void add(DrawnTotals& totals, const Model3DS* model) {
    if (model == nullptr) return;
    ++totals.models;
    totals.triangles += trianglesOf(*model);
}

}  // namespace

std::size_t trianglesOf(const Model3DS& model) {
    if (model.options.modernMeshes) return render::drawnBatchTriangles(model);
    std::size_t triangles = 0;
    for (const MeshObject& mesh : model.meshes)
        for (const auto& group : mesh.faceGroups) triangles += group.second.size() / 3;
    return triangles;
}

DrawnTotals drawnTotals(const FileLayout* file) {
    DrawnTotals totals;
    if (file == nullptr) {
        for (const layout::Row& row : layout::sceneRows()) add(totals, findModel(row.model));
        add(totals, findModel(layout::kCarModel));
        return totals;
    }
    for (const PlacedModel& placed : file->placements) add(totals, placed.model);
    add(totals, file->car);
    return totals;
}
