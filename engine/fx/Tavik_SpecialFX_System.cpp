#include "engine/fx/Tavik_SpecialFX_System.h"

#include "engine/fx/Tavik_Skybox.h"
#include "engine/fx/Tavik_Water_System.h"
#include "engine/fx/Tavik_Weather_System.h"

// Only the effect systems that keep level data are started so far; the rest join in their order.
void Tavik_SpecialFX_System::Initialise() {
    Tavik_Skybox::Initialise();
    Tavik_Weather_System::Initialise();
    Tavik_Water_System::Initialise();
}

void Tavik_SpecialFX_System::Shutdown() {
    Tavik_Water_System::Shutdown();
    Tavik_Weather_System::Shutdown();
    Tavik_Skybox::Shutdown();
}

void Tavik_SpecialFX_System::Reset() {
    Tavik_Weather_System::Reset();
    Tavik_Skybox::Reset();
    Tavik_Water_System::Reset();
}

void Tavik_SpecialFX_System::Update() {}
void Tavik_SpecialFX_System::RenderEarly() {}
void Tavik_SpecialFX_System::RenderDecals() {}
void Tavik_SpecialFX_System::RenderSkyboxEffects() {}
void Tavik_SpecialFX_System::Render() {}
void Tavik_SpecialFX_System::Render2DEffects() {}
void Tavik_SpecialFX_System::RenderHUDEffects() {}
