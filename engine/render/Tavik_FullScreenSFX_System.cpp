#include "engine/render/Tavik_FullScreenSFX_System.h"

void Tavik_FullScreenSFX_System::EnableGlow(bool /*enable*/) {}
void Tavik_FullScreenSFX_System::Reset() {}
