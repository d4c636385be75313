#include "game/actors/KX_ClientActor_Sounds_RivuInfantryman.h"

KX_ClientActor_Sounds_RivuInfantryman::~KX_ClientActor_Sounds_RivuInfantryman() { FreeSlot(m_xArmour); }

void KX_ClientActor_Sounds_RivuInfantryman::Update(const Tavik_Vector_3& position, const Tavik_Vector_3& velocity) {
    if (!SlotsAreUsable()) {
        return;
    }
    KX_ClientActor_Sounds::Update(position, velocity);
    FreeSlotIfStopped(m_xArmour);
}

Tavik_Sound_ID KX_ClientActor_Sounds_RivuInfantryman::GetHurtSID() { return 1600 + DrawBelow(6); }

Tavik_Sound_ID KX_ClientActor_Sounds_RivuInfantryman::GetDeathSID(KX_WEAPON_ID weapon, bool headHit) {
    // Micro mines, mortar bomblets and seeking bombs, and an exploding air tank.
    if (weapon == 80 || weapon == 82 || weapon == 85) {
        return 1628 + DrawBelow(4);
    }
    if (headHit) {
        return 1632 + DrawBelow(2);
    }
    return 1606 + DrawBelow(4);
}

Tavik_Sound_ID KX_ClientActor_Sounds_RivuInfantryman::GetScrambledSID() { return 1614 + DrawBelow(4); }

void KX_ClientActor_Sounds_RivuInfantryman::PlayBulletHitSound(bool headHit) {
    KX_ClientActor_Sounds::PlayBulletHitSound(headHit);
    PlayArmourLayer(m_xArmour, kArmourHitSID, 2, 0.25f);
}
