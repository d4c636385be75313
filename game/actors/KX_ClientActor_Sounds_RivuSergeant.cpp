#include "game/actors/KX_ClientActor_Sounds_RivuSergeant.h"

KX_ClientActor_Sounds_RivuSergeant::~KX_ClientActor_Sounds_RivuSergeant() { FreeSlot(m_xArmour); }

void KX_ClientActor_Sounds_RivuSergeant::Update(const Tavik_Vector_3& position, const Tavik_Vector_3& velocity) {
    if (!SlotsAreUsable()) {
        return;
    }
    KX_ClientActor_Sounds::Update(position, velocity);
    FreeSlotIfStopped(m_xArmour);
}

Tavik_Sound_ID KX_ClientActor_Sounds_RivuSergeant::GetHurtSID() { return 1620 + DrawBelow(2); }

Tavik_Sound_ID KX_ClientActor_Sounds_RivuSergeant::GetDeathSID(KX_WEAPON_ID /*weapon*/, bool /*headHit*/) {
    return 1622 + DrawBelow(2);
}

Tavik_Sound_ID KX_ClientActor_Sounds_RivuSergeant::GetScrambledSID() { return 1624; }

void KX_ClientActor_Sounds_RivuSergeant::PlayBulletHitSound(bool headHit) {
    KX_ClientActor_Sounds::PlayBulletHitSound(headHit);
    PlayArmourLayer(m_xArmour, kArmourHitSID, 2, 0.25f);
}
