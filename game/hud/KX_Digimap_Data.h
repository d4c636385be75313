// The level's map as its HUD-map chunk sets it: where the map picture lies in the world, which texture
// shows it, and where north is. The digimap page, the radar and the sights read it.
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
