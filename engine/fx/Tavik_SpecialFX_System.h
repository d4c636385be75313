// Particle systems and special effects: the start-up, reset, shutdown, update and render entry points of
// every effect system, in their fixed orders. It keeps no data: its content is the order of the calls,
// which later passes rely on (the water's reflection exists before the world is drawn, the particles'
// world pass follows the opaque effects, the fade is the last thing drawn). Each operation calls the
// engine's systems, then a console half (Platform_*) and a game half (Project_*).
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

    // The console half.
    static void Platform_Initialise();
    static void Platform_Shutdown();
    static void Platform_Reset();
    static void Platform_Update();
    static void Platform_RenderEarly();
    static void Platform_Render();

    // The game half, defined by the game.
    static void Project_Initialise();
    static void Project_Shutdown();
    static void Project_Reset();
    static void Project_Update();
    static void Project_Render();
    // What must go over the translucent effects: aim arcs, see-through players and holograms.
    static void Project_RenderLate();
};
