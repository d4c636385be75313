/*
 * Gives a bullet hit a second layer in a slot apart from the general ones. Each new layer cuts off
 * the one before, and the per-frame update empties the slot after the base set has done its own
 * work.
 */
#include "game/actors/KX_ClientActor_Sounds_Armoured.h"

namespace {
using SS = Tavik_Sound_System;
}  // namespace

KX_ClientActor_Sounds_Armoured::~KX_ClientActor_Sounds_Armoured() { FreeSlot(m_xArmour); }

void KX_ClientActor_Sounds_Armoured::Update(const Tavik_Vector_3& position, const Tavik_Vector_3& velocity) {
    if (!SlotsAreUsable()) {
        return;
    }
    KX_ClientActor_Sounds::Update(position, velocity);
    FreeSlotIfStopped(m_xArmour);
}

void KX_ClientActor_Sounds_Armoured::PlayArmourLayer(Tavik_Sound_ID firstId, uint32_t idCount, float volume) {
    FreeSlot(m_xArmour);
    const Tavik_Sound_ID id = firstId + DrawBelow(idCount);
    if (CreateSound2DInSlot(m_xArmour, id)) {
        SS::SetSoundVolume(m_xArmour.m_iHandle, volume);
        // A fraction of 0.5 gives a pitch of exactly 1.0, so repeated hits vary slightly around
        // the sound's own pitch.
        SS::SetSoundPitch(m_xArmour.m_iHandle, 0.95f + 0.1f * DrawFraction());
        SS::PlaySound(m_xArmour.m_iHandle, false);
    }
}
