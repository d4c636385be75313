/*
 * Picks each voice by a random draw from a run of neighbouring ids, and follows the base bullet
 * hit with an armour layer in its own slot.
 */
#include "game/actors/KX_ClientActor_Sounds_RivuInfantryman.h"

Tavik_Sound_ID KX_ClientActor_Sounds_RivuInfantryman::GetHurtSID() { return 1600 + DrawBelow(6); }

Tavik_Sound_ID KX_ClientActor_Sounds_RivuInfantryman::GetDeathSID(KX_WEAPON_ID weapon, bool headHit) {
    // Micro mines, mortar bomblets and seeking bombs, and an exploding air tank.
    if (weapon == 80 || weapon == 82 || weapon == 85) {
        return 1628 + DrawBelow(4);
    }
    // Tested after the weapon, so a head hit by weapon 80 still draws from 1628 to 1631.
    if (headHit) {
        return 1632 + DrawBelow(2);
    }
    return 1606 + DrawBelow(4);
}

Tavik_Sound_ID KX_ClientActor_Sounds_RivuInfantryman::GetScrambledSID() { return 1614 + DrawBelow(4); }

void KX_ClientActor_Sounds_RivuInfantryman::PlayBulletHitSound(bool headHit) {
    KX_ClientActor_Sounds::PlayBulletHitSound(headHit);
    PlayArmourLayer(kArmourHitSID, 2, 0.25f);
}
