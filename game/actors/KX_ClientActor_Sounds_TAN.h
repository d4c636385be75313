// The tactical armour's sound set: no footsteps, and a bullet hit on its plating alone.
#pragma once

#include "game/actors/KX_ClientActor_Sounds.h"

class KX_ClientActor_Sounds_TAN : public KX_ClientActor_Sounds {
public:
    explicit KX_ClientActor_Sounds_TAN(unsigned char slotCount) : KX_ClientActor_Sounds(slotCount) {}
    ~KX_ClientActor_Sounds_TAN() override;

    // Also frees the armour layer once it has ended.
    void Update(const Tavik_Vector_3& position, const Tavik_Vector_3& velocity) override;
    void PlayFootstepSound(short material) override;
    void PlayBulletHitSound(bool headHit) override;

    // The plating hit, in place of the ordinary bullet hit; StopAllSounds leaves it to run out.
    const SoundData& GetArmourSlot() const { return m_xArmour; }

protected:
    SoundData m_xArmour;
};
