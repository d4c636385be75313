/*
 * Spreads each phase of the program, from start-up through the frame to shutdown, over the
 * separate effect systems as a fixed series of traced calls. The Platform_ and Project_ hooks come
 * last in Initialise and Update but first in Shutdown and Reset, so they start after the engine's
 * systems and are torn down before them. Drawing is split over several entry points, and the
 * particle system is drawn from three of them, each with its own pass selector.
 */
#include "engine/fx/Tavik_SpecialFX_System.h"

#include "engine/core/Tavik_CallTrace.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/cutscene/Tavik_Cutscene_System.h"
#include "engine/fx/Tavik_Beam_System.h"
#include "engine/fx/Tavik_Corona_System.h"
#include "engine/fx/Tavik_PFX_System.h"
#include "engine/fx/Tavik_PerlinNoise_System.h"
#include "engine/fx/Tavik_Shard_System.h"
#include "engine/fx/Tavik_Skybox.h"
#include "engine/fx/Tavik_Water_System.h"
#include "engine/fx/Tavik_Weather_System.h"
#include "engine/render/Tavik_Decal_System.h"
#include "engine/render/Tavik_DepthOfField_System.h"
#include "engine/render/Tavik_Fog.h"
#include "engine/render/Tavik_FullScreenSFX_System.h"

// Must run before a level's chunks are read, since Tavik_Skybox::Initialise installs the reader
// for the sky chunk.
void Tavik_SpecialFX_System::Initialise() {
    TAVIK_TRACED(Tavik_Shard_System::Initialise());
    TAVIK_TRACED(Tavik_Decal_System::Initialise());
    TAVIK_TRACED(Tavik_Corona_System::Initialise());
    TAVIK_TRACED(Tavik_Skybox::Initialise());
    TAVIK_TRACED(Tavik_Weather_System::Initialise());
    TAVIK_TRACED(Tavik_PFX_System::Initialise());
    TAVIK_TRACED(Tavik_PerlinNoise_System::Initialise());
    TAVIK_TRACED(Tavik_Beam_System::Initialise());
    TAVIK_TRACED(Tavik_FullScreenSFX_System::Initialise());
    TAVIK_TRACED(Tavik_DepthOfField_System::Initialise());
    TAVIK_TRACED(Tavik_Water_System::Initialise());
    TAVIK_TRACED(Platform_Initialise());
    TAVIK_TRACED(Project_Initialise());
}

// Roughly the reverse, the game's half first. The noise tables are static and need no shutdown.
void Tavik_SpecialFX_System::Shutdown() {
    // The game's half ends while the engine's systems are still running, so it can still give back
    // what it took from them.
    TAVIK_TRACED(Project_Shutdown());
    TAVIK_TRACED(Platform_Shutdown());
    TAVIK_TRACED(Tavik_Water_System::Shutdown());
    TAVIK_TRACED(Tavik_DepthOfField_System::Shutdown());
    TAVIK_TRACED(Tavik_FullScreenSFX_System::Shutdown());
    TAVIK_TRACED(Tavik_Beam_System::Shutdown());
    TAVIK_TRACED(Tavik_Weather_System::Shutdown());
    TAVIK_TRACED(Tavik_Skybox::Shutdown());
    TAVIK_TRACED(Tavik_Corona_System::Shutdown());
    TAVIK_TRACED(Tavik_Decal_System::Shutdown());
    TAVIK_TRACED(Tavik_Shard_System::Shutdown());
    // The particles break the reverse order: they start sixth but are shut down after all the
    // others.
    TAVIK_TRACED(Tavik_PFX_System::Shutdown());
}

// The systems stay initialised; the skybox, for one, drops its names and objects but keeps its
// chunk reader and colours. Water is reset last here, although Shutdown takes it right after the
// two hooks.
void Tavik_SpecialFX_System::Reset() {
    TAVIK_TRACED(Project_Reset());
    TAVIK_TRACED(Platform_Reset());
    TAVIK_TRACED(Tavik_DepthOfField_System::Reset());
    TAVIK_TRACED(Tavik_FullScreenSFX_System::Reset());
    TAVIK_TRACED(Tavik_Beam_System::Reset());
    TAVIK_TRACED(Tavik_Weather_System::Reset());
    TAVIK_TRACED(Tavik_Skybox::Reset());
    TAVIK_TRACED(Tavik_Corona_System::Reset());
    TAVIK_TRACED(Tavik_Decal_System::Reset());
    TAVIK_TRACED(Tavik_Shard_System::Reset());
    TAVIK_TRACED(Tavik_PFX_System::Reset());
    TAVIK_TRACED(Tavik_Water_System::Reset());
}

// Decals, coronas and the skybox are not stepped here; of these three, only the coronas are drawn
// by Render.
void Tavik_SpecialFX_System::Update() {
    TAVIK_TRACED(Tavik_Shard_System::Update());
    TAVIK_TRACED(Tavik_Weather_System::Update());
    TAVIK_TRACED(Tavik_Beam_System::Update());
    TAVIK_TRACED(Tavik_PFX_System::Update());
    TAVIK_TRACED(Tavik_FullScreenSFX_System::Update());
    TAVIK_TRACED(Tavik_DepthOfField_System::Update());
    TAVIK_TRACED(Tavik_Water_System::Update(Tavik_Timers::s_fGameTime));
    TAVIK_TRACED(Platform_Update());
    TAVIK_TRACED(Project_Update());
}

// The water's reflection is drawn into its texture before the frame's world is drawn.
void Tavik_SpecialFX_System::RenderEarly() { TAVIK_TRACED(Platform_RenderEarly()); }

void Tavik_SpecialFX_System::RenderDecals() { TAVIK_TRACED(Tavik_Decal_System::Render()); }

void Tavik_SpecialFX_System::RenderSkyboxEffects() {
    // RenderHeatHaze takes no pass selector; in this file it directly follows each of the three
    // particle passes, so keep the two calls together.
    TAVIK_TRACED(Tavik_PFX_System::Render(TAVIK_PFX_RENDER_SKYBOX));
    TAVIK_TRACED(Tavik_PFX_System::RenderHeatHaze());
}

// The particles' world pass follows the opaque effects; the game's late pass goes over the translucent
// ones; the full-screen passes come last: the glow works on the finished world, and the fade covers all.
void Tavik_SpecialFX_System::Render() {
    TAVIK_TRACED(Project_Render());
    // The switch is read on each call, so turning fog on or off takes effect at the next Render.
    if (Tavik_Fog::s_bFogIsEnabled) {
        TAVIK_TRACED(Tavik_Fog::Platform_Render());
    }
    TAVIK_TRACED(Tavik_Shard_System::Render());
    TAVIK_TRACED(Tavik_Water_System::Render());
    TAVIK_TRACED(Tavik_Corona_System::Render());
    TAVIK_TRACED(Tavik_Beam_System::Render());
    TAVIK_TRACED(Platform_Render());
    TAVIK_TRACED(Tavik_PFX_System::Render(TAVIK_PFX_RENDER_WORLD));
    TAVIK_TRACED(Tavik_PFX_System::RenderHeatHaze());
    TAVIK_TRACED(Project_RenderLate());
    // Runs after Project_RenderLate, so what the game draws there is already in the image when
    // depth of field is applied.
    TAVIK_TRACED(Tavik_DepthOfField_System::Render());
    TAVIK_TRACED(Tavik_FullScreenSFX_System::Render_Early());
    // Weather lies between the two full-screen passes: it is drawn over the result of Render_Early
    // and is itself covered by Render_Late.
    TAVIK_TRACED(Tavik_Weather_System::Render());
    TAVIK_TRACED(Tavik_FullScreenSFX_System::Render_Late());
}

// The letterbox bars first, then the subtitles, which lie over the lower bar.
void Tavik_SpecialFX_System::Render2DEffects() {
    // The test governs the bars alone; the subtitle call is made with or without them.
    if (Tavik_Cutscene_System::ShouldRenderWidescreenBars()) {
        TAVIK_TRACED(Tavik_Cutscene_System::RenderWidescreenBars());
    }
    TAVIK_TRACED(Tavik_Cutscene_System::s_xHandler.RenderSubtitles());
}

void Tavik_SpecialFX_System::RenderHUDEffects() {
    TAVIK_TRACED(Tavik_PFX_System::Render(TAVIK_PFX_RENDER_HUD));
    TAVIK_TRACED(Tavik_PFX_System::RenderHeatHaze());
}
