#include "engine/fx/Tavik_SpecialFX_System.h"

#include "engine/cutscene/Tavik_Cutscene_System.h"
#include "engine/fx/Tavik_PFX_System.h"
#include "engine/fx/Tavik_PerlinNoise_System.h"
#include "engine/fx/Tavik_Skybox.h"
#include "engine/fx/Tavik_Water_System.h"
#include "engine/fx/Tavik_Weather_System.h"
#include "engine/render/Tavik_Decal_System.h"
#include "engine/render/Tavik_DepthOfField_System.h"
#include "engine/render/Tavik_FullScreenSFX_System.h"

// The effect systems built so far, in their fixed order; the rest join in their places.
void Tavik_SpecialFX_System::Initialise() {
    Tavik_Skybox::Initialise();
    Tavik_Weather_System::Initialise();
    Tavik_PFX_System::Initialise();
    Tavik_PerlinNoise_System::Initialise();
    Tavik_FullScreenSFX_System::Initialise();
    Tavik_DepthOfField_System::Initialise();
    Tavik_Water_System::Initialise();
    Tavik_Decal_System::Initialise();
}

void Tavik_SpecialFX_System::Shutdown() {
    Tavik_Decal_System::Shutdown();
    Tavik_Water_System::Shutdown();
    Tavik_DepthOfField_System::Shutdown();
    Tavik_FullScreenSFX_System::Shutdown();
    Tavik_Weather_System::Shutdown();
    Tavik_Skybox::Shutdown();
    Tavik_PFX_System::Shutdown();
}

void Tavik_SpecialFX_System::Reset() {
    Tavik_DepthOfField_System::Reset();
    Tavik_FullScreenSFX_System::Reset();
    Tavik_Weather_System::Reset();
    Tavik_Skybox::Reset();
    Tavik_PFX_System::Reset();
    Tavik_Water_System::Reset();
    Tavik_Decal_System::Reset();
}

void Tavik_SpecialFX_System::Update() {
    Tavik_PFX_System::Update();
    Tavik_FullScreenSFX_System::Update();
    Tavik_DepthOfField_System::Update();
}
void Tavik_SpecialFX_System::RenderEarly() {}
void Tavik_SpecialFX_System::RenderDecals() { Tavik_Decal_System::Render(); }
void Tavik_SpecialFX_System::RenderSkyboxEffects() {
    Tavik_PFX_System::Render(TAVIK_PFX_RENDER_SKYBOX);
    Tavik_PFX_System::RenderHeatHaze();
}
// The particles' world pass follows the opaque effects; the full-screen passes come last: the glow works
// on the finished world, and the fade covers all.
void Tavik_SpecialFX_System::Render() {
    Tavik_PFX_System::Render(TAVIK_PFX_RENDER_WORLD);
    Tavik_PFX_System::RenderHeatHaze();
    Tavik_DepthOfField_System::Render();
    Tavik_FullScreenSFX_System::Render_Early();
    Tavik_FullScreenSFX_System::Render_Late();
}
// The letterbox bars first, then the subtitles, which lie over the lower bar.
void Tavik_SpecialFX_System::Render2DEffects() {
    if (Tavik_Cutscene_System::ShouldRenderWidescreenBars()) {
        Tavik_Cutscene_System::RenderWidescreenBars();
    }
    Tavik_Cutscene_System::s_xHandler.RenderSubtitles();
}
void Tavik_SpecialFX_System::RenderHUDEffects() {
    Tavik_PFX_System::Render(TAVIK_PFX_RENDER_HUD);
    Tavik_PFX_System::RenderHeatHaze();
}
