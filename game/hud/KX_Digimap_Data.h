// The HUD map of the level: where the map lies in the world and which texture shows it.
// Not built yet beyond the values the level file sets: the map display comes later.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_2.h"
#include "engine/core/Tavik_Vector_3.h"

class KX_Digimap_Data {
public:
    static void Reset();

    static Tavik_Vector_3 s_xMapOrigin;
    static Tavik_Vector_2 s_xMapDimensions;
    static uint32_t s_uMapTextureHash;
    static bool s_bPortrait;
    static float s_fNorthAngle;
};
