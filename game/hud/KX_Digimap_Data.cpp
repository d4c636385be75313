/*
 * Defines the shared map values; Reset returns each one to its starting default, so no field keeps
 * a value from an earlier map.
 */
#include "game/hud/KX_Digimap_Data.h"

Tavik_Vector_3 KX_Digimap_Data::s_xMapOrigin;
Tavik_Vector_2 KX_Digimap_Data::s_xMapDimensions;
uint32_t KX_Digimap_Data::s_uMapTextureHash = 0;
bool KX_Digimap_Data::s_bPortrait = false;
float KX_Digimap_Data::s_fNorthAngle = 0.0f;

void KX_Digimap_Data::Reset() {
    s_xMapOrigin = Tavik_Vector_3();
    s_xMapDimensions = Tavik_Vector_2();
    s_uMapTextureHash = 0;
    s_bPortrait = false;
    s_fNorthAngle = 0.0f;
}
