// The frame's shadow pass: every renderable entity and every running cutscene draws its shadow, then the
// registered shadow instances get the console's shadow passes (empty on this console).
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_Cutscene;
class Tavik_Shadow_Instance;

class Tavik_Shadow_System {
public:
    static constexpr unsigned kMaxShadowInstances = 128;
    static constexpr unsigned kMaxShadows = 10;

    static void Render();

    // Registers an instance for this frame's passes (false when the list is full); every instance is
    // destroyed at the end of the pass.
    static bool AddShadowInstance(Tavik_Shadow_Instance* instance);

    static void Platform_BeginCreateShadows();
    static void Platform_EndCreateShadows();
    static void Platform_RenderOnToScene();

    static void Traverse_RenderCutsceneShadows(unsigned hash, Tavik_Cutscene** cutscene);
    // qsort order on the instances' distances, nearest first (a and b point at instance pointers).
    static int SortInstancesByDistance(const void* a, const void* b);

    static Tavik_Shadow_Instance* s_apxShadowInstances[kMaxShadowInstances];
    static unsigned s_uNumShadowInstances;
    static Tavik_Shadow_Instance* s_apxShadows[kMaxShadows];
    static unsigned s_uNumShadows;
    static float s_fShadowCutoffDistance;
};
