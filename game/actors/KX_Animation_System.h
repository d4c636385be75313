// The game's animation services: the shared rest animation that instances without a clip of their own
// stand in (one frame, one bone at rest), built in the engine's clip registry.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_Hierarchy_Anim;

class KX_Animation_System {
public:
    static constexpr const char* kStandardRestAnimName = "standard_rest_anim";

    // Finds the rest animation in the clip registry, or builds it there when absent. A registry that
    // cannot give a clip leaves s_pxStandardRestAnim as it was.
    static void Initialise();
    // Forgets the pointer; the registry owns (and frees) the clip.
    static void Shutdown();

    static Tavik_Hierarchy_Anim* s_pxStandardRestAnim;
};
