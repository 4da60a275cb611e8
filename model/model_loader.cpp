// PLACEHOLDER: replaced by the loading work.
#include "model/model_types.h"
Model3DS::Model3DS(const char* path, float s) : name(path), scale(s) {}
void Model3DS::readChunks(ChunkStream&, std::int32_t, std::int32_t) {}
