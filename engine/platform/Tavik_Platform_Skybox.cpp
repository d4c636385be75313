// The sky box's console hooks.
#include "engine/fx/Tavik_Skybox.h"
#include "engine/platform/Tavik_Wii_Skybox.h"

void Tavik_Skybox::Platform_DoRenderSetup() { Tavik_Wii_Skybox::DoRenderSetup(); }
void Tavik_Skybox::Platform_Render() { Tavik_Wii_Skybox::Render(false); }
