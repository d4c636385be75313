/*
 * Draws hurt from ids 1634 and 1635 and death from 1636 and 1637. A bullet hit plays the base
 * sound, then the armour layer at half the Rivu sets' volume.
 */
#include "game/actors/KX_ClientActor_Sounds_VozizozInfantryman.h"

Tavik_Sound_ID KX_ClientActor_Sounds_VozizozInfantryman::GetHurtSID() { return 1634 + DrawBelow(2); }

Tavik_Sound_ID KX_ClientActor_Sounds_VozizozInfantryman::GetDeathSID(KX_WEAPON_ID /*weapon*/, bool /*headHit*/) {
    return 1636 + DrawBelow(2);
}

void KX_ClientActor_Sounds_VozizozInfantryman::PlayBulletHitSound(bool headHit) {
    KX_ClientActor_Sounds::PlayBulletHitSound(headHit);
    PlayArmourLayer(kArmourHitSID, 2, 0.125f);
}
