// The Rivu sergeant's sound set: his own voices, and an armour layer under each bullet hit.
#pragma once

#include "game/actors/KX_ClientActor_Sounds.h"

class KX_ClientActor_Sounds_RivuSergeant : public KX_ClientActor_Sounds {
public:
    explicit KX_ClientActor_Sounds_RivuSergeant(unsigned char slotCount) : KX_ClientActor_Sounds(slotCount) {}
    ~KX_ClientActor_Sounds_RivuSergeant() override;

    // Also frees the armour layer once it has ended.
    void Update(const Tavik_Vector_3& position, const Tavik_Vector_3& velocity) override;
    Tavik_Sound_ID GetHurtSID() override;
    Tavik_Sound_ID GetDeathSID(KX_WEAPON_ID weapon, bool headHit) override;
    Tavik_Sound_ID GetScrambledSID() override;
    void PlayBulletHitSound(bool headHit) override;

    // The second bullet-hit layer; StopAllSounds leaves it to run out.
    const SoundData& GetArmourSlot() const { return m_xArmour; }

protected:
    SoundData m_xArmour;
};
