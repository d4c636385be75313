/*
 * Draws hurt from ids 1638 and 1639, death from 1640 and 1641, whatever the weapon.
 */
#include "game/actors/KX_ClientActor_Sounds_GIGrunt.h"

Tavik_Sound_ID KX_ClientActor_Sounds_GIGrunt::GetHurtSID() { return 1638 + DrawBelow(2); }

Tavik_Sound_ID KX_ClientActor_Sounds_GIGrunt::GetDeathSID(KX_WEAPON_ID /*weapon*/, bool /*headHit*/) {
    return 1640 + DrawBelow(2);
}
