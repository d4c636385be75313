#include "engine/render/Tavik_TiledTextureManagement.h"

void Tavik_TiledTextureManagement::Initialise() {}
void Tavik_TiledTextureManagement::Shutdown() {}
void Tavik_TiledTextureManagement::Reset() {}
