// The console half of the special effects: the full-screen fog pass and the water's reflection texture.
#include "engine/core/Tavik_CallTrace.h"
#include "engine/fx/Tavik_SpecialFX_System.h"
#include "engine/platform/Tavik_GX_Fog.h"
#include "engine/platform/Tavik_GX_Water.h"

void Tavik_SpecialFX_System::Platform_Initialise() {
    TAVIK_TRACED(Tavik_GX_Fog::Initialise());
    TAVIK_TRACED(Tavik_GX_Water::Initialise());
}

void Tavik_SpecialFX_System::Platform_Shutdown() {
    TAVIK_TRACED(Tavik_GX_Fog::Shutdown());
    TAVIK_TRACED(Tavik_GX_Water::Shutdown());
}

void Tavik_SpecialFX_System::Platform_Reset() {}
void Tavik_SpecialFX_System::Platform_Update() {}

void Tavik_SpecialFX_System::Platform_RenderEarly() { TAVIK_TRACED(Tavik_GX_Water::RenderReflectionTexture()); }

// The fog pass checks the fog flag itself.
void Tavik_SpecialFX_System::Platform_Render() { TAVIK_TRACED(Tavik_GX_Fog::Render()); }
