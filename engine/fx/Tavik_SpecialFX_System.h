// Particle systems and special effects.
// Not built yet: a shell with its real name, so start-up, reset, shutdown and the frame order run.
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
