#include "game/actors/KX_ClientActor_Sounds_TAN.h"

KX_ClientActor_Sounds_TAN::~KX_ClientActor_Sounds_TAN() { FreeSlot(m_xArmour); }

void KX_ClientActor_Sounds_TAN::Update(const Tavik_Vector_3& position, const Tavik_Vector_3& velocity) {
    if (!SlotsAreUsable()) {
        return;
    }
    KX_ClientActor_Sounds::Update(position, velocity);
    FreeSlotIfStopped(m_xArmour);
}

void KX_ClientActor_Sounds_TAN::PlayFootstepSound(short /*material*/) {}

void KX_ClientActor_Sounds_TAN::PlayBulletHitSound(bool /*headHit*/) {
    PlayArmourLayer(m_xArmour, kPlatingHitSID, 4, 0.5f);
}
