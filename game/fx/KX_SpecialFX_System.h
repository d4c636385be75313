// The game's special effects.
// Not built yet: a shell with its real name, so the in-game frame runs in its order.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Quat.h"
#include "engine/core/Tavik_Vector_3.h"

class KX_SpecialFX_System {
public:
    // Forwards to the blurs' console half.
    static void RenderAnyBlurs();
    // The console half; empty on this console.
    static void Platform_Initialise() {}
    static void Platform_Shutdown() {}
    static void Platform_Reset() {}
    // The impact particle effect where a shot landed, seen by this machine only, with its decal.
    static void MakeLocalImpactPFX(uint32_t effect, const Tavik_Vector_3& position, const Tavik_Vector_3& direction,
                                   const Tavik_Vector_3& normal, int32_t decalType, int32_t decalValue);
    // A particle effect started on every machine.
    static void MakeGlobalPFX(uint32_t effect, const Tavik_Vector_3& position, const Tavik_Quat& rotation,
                              uint32_t guid, uint16_t flags);

    // The rotation of an effect that points up.
    static const Tavik_Quat s_xEffectOriUp;
};
