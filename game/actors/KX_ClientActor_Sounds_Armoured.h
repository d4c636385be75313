// The base of the armoured species' sound sets: one more slot, the armour slot, for a second bullet-hit
// layer. The slot is freed once its sound has ended and when the set goes; StopAllSounds leaves it to
// run out.
#pragma once

#include "game/actors/KX_ClientActor_Sounds.h"

class KX_ClientActor_Sounds_Armoured : public KX_ClientActor_Sounds {
public:
    ~KX_ClientActor_Sounds_Armoured() override;

    // Also frees the armour layer once it has ended.
    void Update(const Tavik_Vector_3& position, const Tavik_Vector_3& velocity) override;

    const SoundData& GetArmourSlot() const { return m_xArmour; }

protected:
    explicit KX_ClientActor_Sounds_Armoured(unsigned char slotCount) : KX_ClientActor_Sounds(slotCount) {}

    // Frees the armour slot, then plays firstId + a draw below idCount in it, flat, at that volume with
    // a pitch of 0.95 + 0.1 x a fraction.
    void PlayArmourLayer(Tavik_Sound_ID firstId, uint32_t idCount, float volume);

    SoundData m_xArmour;
};
