// Particle systems and special effects: the start-up, reset, shutdown, update and render entry points of
// every effect system, in their fixed orders. Particles (their sky-box, world and HUD passes), decals,
// the full-screen effects (glow, fades) and depth of field run through it; the beam, shard and water
// passes join as they are built.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_SpecialFX_System {
public:
    static void Initialise();
    static void Shutdown();
    static void Reset();
    static void Update();
    static void RenderEarly();
    static void RenderDecals();
    static void RenderSkyboxEffects();
    static void Render();
    static void Render2DEffects();
    static void RenderHUDEffects();
};
