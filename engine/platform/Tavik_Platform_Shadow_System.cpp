// The console's shadow passes over registered shadow instances: none on this console, whose shadows
// are painted onto the level by the shadow renderer as each character draws.
#include "engine/render/Tavik_Shadow_System.h"

void Tavik_Shadow_System::Platform_BeginCreateShadows() {}
void Tavik_Shadow_System::Platform_EndCreateShadows() {}
void Tavik_Shadow_System::Platform_RenderOnToScene() {}
