#include "game/actors/KX_ClientActor_Sounds_VozizozInfantryman.h"

KX_ClientActor_Sounds_VozizozInfantryman::~KX_ClientActor_Sounds_VozizozInfantryman() { FreeSlot(m_xArmour); }

void KX_ClientActor_Sounds_VozizozInfantryman::Update(const Tavik_Vector_3& position, const Tavik_Vector_3& velocity) {
    if (!SlotsAreUsable()) {
        return;
    }
    KX_ClientActor_Sounds::Update(position, velocity);
    FreeSlotIfStopped(m_xArmour);
}

Tavik_Sound_ID KX_ClientActor_Sounds_VozizozInfantryman::GetHurtSID() { return 1634 + DrawBelow(2); }

Tavik_Sound_ID KX_ClientActor_Sounds_VozizozInfantryman::GetDeathSID(KX_WEAPON_ID /*weapon*/, bool /*headHit*/) {
    return 1636 + DrawBelow(2);
}

void KX_ClientActor_Sounds_VozizozInfantryman::PlayBulletHitSound(bool headHit) {
    KX_ClientActor_Sounds::PlayBulletHitSound(headHit);
    PlayArmourLayer(m_xArmour, kArmourHitSID, 2, 0.125f);
}
