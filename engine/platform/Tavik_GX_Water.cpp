#include "engine/platform/Tavik_GX_Water.h"

void Tavik_GX_Water::Initialise() {}
void Tavik_GX_Water::Shutdown() {}
void Tavik_GX_Water::RenderReflectionTexture() {}
