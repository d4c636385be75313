/*
 * Draws hurt from ids 1808 to 1810 and death from 1811 to 1813, whatever the weapon or hit.
 */
#include "game/actors/KX_ClientActor_Sounds_DuzarerRider.h"

Tavik_Sound_ID KX_ClientActor_Sounds_DuzarerRider::GetHurtSID() { return 1808 + DrawBelow(3); }

Tavik_Sound_ID KX_ClientActor_Sounds_DuzarerRider::GetDeathSID(KX_WEAPON_ID /*weapon*/, bool /*headHit*/) {
    return 1811 + DrawBelow(3);
}
