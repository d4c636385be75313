// Level modules, their links and visibility culling: a static facade over the one module handler, plus
// the registration of the level-structure chunk readers whose data the handler and environments keep.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/physics/Tavik_Module_Handler.h"

class Tavik_Module_System {
public:
    // Registers the readers of the module list, box trees, links and start positions.
    static void Initialise();
    static void Shutdown();
    static void Reset();
    // Chooses the linked-in and visible modules for the current camera (no position and no module: from
    // the camera's position), then culls them against its view.
    static void Update(const Tavik_Vector_3* pxPosition, const int32_t* piModule);
    // Draws the visible modules (through s_pfnRenderFunction when one is set).
    static void Render();
    static void BuildLinkedInListCallback(uint32_t uModule);

    static Tavik_Module_Handler s_xHandler;
    // When false every module counts as linked in (a debugging cheat).
    static bool UseModLinks;
    // An optional replacement for module rendering.
    static void (*s_pfnRenderFunction)(Tavik_Module_Handler& xHandler);
};
