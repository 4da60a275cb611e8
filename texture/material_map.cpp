// PLACEHOLDER: replaced by the texture-map work.
#include "model/model_types.h"
void Material::loadMap(std::string, int) {}
