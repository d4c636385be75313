#include "engine/render/Tavik_Texture_Management.h"

void Tavik_Texture_Management::Initialise() {}
void Tavik_Texture_Management::Shutdown() {}
void Tavik_Texture_Management::Reset() {}
bool Tavik_Texture_Management::LoadTavikFileUsingResetGroup(const char* /*path*/, uint32_t /*resetGroup*/) { return false; }
