// PLACEHOLDER: replaced by the loading work.
#include "model/model_types.h"
void MeshObject::finishMesh() {}
void MeshObject::computeNormals() {}
void MeshObject::expandFaceGroups() {}
