// The Rivu infantry's sound set: hurt, death and scrambled voices, and an armour layer under each bullet hit.
#pragma once

#include "game/actors/KX_ClientActor_Sounds_Armoured.h"

class KX_ClientActor_Sounds_RivuInfantryman : public KX_ClientActor_Sounds_Armoured {
public:
    explicit KX_ClientActor_Sounds_RivuInfantryman(unsigned char slotCount)
        : KX_ClientActor_Sounds_Armoured(slotCount) {}

    Tavik_Sound_ID GetHurtSID() override;
    // Explosions (weapons 80, 82, 85) and head hits have their own death cries.
    Tavik_Sound_ID GetDeathSID(KX_WEAPON_ID weapon, bool headHit) override;
    Tavik_Sound_ID GetScrambledSID() override;
    void PlayBulletHitSound(bool headHit) override;
};
