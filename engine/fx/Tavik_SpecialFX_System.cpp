#include "engine/fx/Tavik_SpecialFX_System.h"

void Tavik_SpecialFX_System::Initialise() {}
void Tavik_SpecialFX_System::Shutdown() {}
void Tavik_SpecialFX_System::Reset() {}
void Tavik_SpecialFX_System::Update() {}
void Tavik_SpecialFX_System::RenderEarly() {}
void Tavik_SpecialFX_System::RenderDecals() {}
void Tavik_SpecialFX_System::RenderSkyboxEffects() {}
void Tavik_SpecialFX_System::Render() {}
void Tavik_SpecialFX_System::Render2DEffects() {}
void Tavik_SpecialFX_System::RenderHUDEffects() {}
