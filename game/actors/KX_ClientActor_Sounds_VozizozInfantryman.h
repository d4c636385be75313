// The Vozizoz infantry's sound set: their own hurt and death voices, and a quiet armour layer under each
// bullet hit.
#pragma once

#include "game/actors/KX_ClientActor_Sounds.h"

class KX_ClientActor_Sounds_VozizozInfantryman : public KX_ClientActor_Sounds {
public:
    explicit KX_ClientActor_Sounds_VozizozInfantryman(unsigned char slotCount) : KX_ClientActor_Sounds(slotCount) {}
    ~KX_ClientActor_Sounds_VozizozInfantryman() override;

    // Also frees the armour layer once it has ended.
    void Update(const Tavik_Vector_3& position, const Tavik_Vector_3& velocity) override;
    Tavik_Sound_ID GetHurtSID() override;
    Tavik_Sound_ID GetDeathSID(KX_WEAPON_ID weapon, bool headHit) override;
    void PlayBulletHitSound(bool headHit) override;

    // The second bullet-hit layer; StopAllSounds leaves it to run out.
    const SoundData& GetArmourSlot() const { return m_xArmour; }

protected:
    SoundData m_xArmour;
};
