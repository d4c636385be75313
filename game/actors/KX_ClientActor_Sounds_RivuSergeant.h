// The Rivu sergeant's sound set: his own voices, and an armour layer under each bullet hit.
#pragma once

#include "game/actors/KX_ClientActor_Sounds_Armoured.h"

class KX_ClientActor_Sounds_RivuSergeant : public KX_ClientActor_Sounds_Armoured {
public:
    explicit KX_ClientActor_Sounds_RivuSergeant(unsigned char slotCount) : KX_ClientActor_Sounds_Armoured(slotCount) {}

    Tavik_Sound_ID GetHurtSID() override;
    Tavik_Sound_ID GetDeathSID(KX_WEAPON_ID weapon, bool headHit) override;
    Tavik_Sound_ID GetScrambledSID() override;
    void PlayBulletHitSound(bool headHit) override;
};
