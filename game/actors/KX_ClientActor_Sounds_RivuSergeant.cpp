/*
 * Draws hurt from ids 1620 and 1621 and death from 1622 and 1623, while the scrambled voice is one
 * fixed id. A bullet hit plays the base sound, then 1382 or 1383 at quarter volume.
 */
#include "game/actors/KX_ClientActor_Sounds_RivuSergeant.h"

Tavik_Sound_ID KX_ClientActor_Sounds_RivuSergeant::GetHurtSID() { return 1620 + DrawBelow(2); }

Tavik_Sound_ID KX_ClientActor_Sounds_RivuSergeant::GetDeathSID(KX_WEAPON_ID /*weapon*/, bool /*headHit*/) {
    return 1622 + DrawBelow(2);
}

Tavik_Sound_ID KX_ClientActor_Sounds_RivuSergeant::GetScrambledSID() { return 1624; }

void KX_ClientActor_Sounds_RivuSergeant::PlayBulletHitSound(bool headHit) {
    KX_ClientActor_Sounds::PlayBulletHitSound(headHit);
    PlayArmourLayer(kArmourHitSID, 2, 0.25f);
}
