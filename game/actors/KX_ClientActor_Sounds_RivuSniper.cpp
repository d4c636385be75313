/*
 * Draws the death cry from ids 1628 to 1631 for every weapon.
 */
#include "game/actors/KX_ClientActor_Sounds_RivuSniper.h"

Tavik_Sound_ID KX_ClientActor_Sounds_RivuSniper::GetDeathSID(KX_WEAPON_ID /*weapon*/, bool /*headHit*/) {
    return 1628 + DrawBelow(4);
}
