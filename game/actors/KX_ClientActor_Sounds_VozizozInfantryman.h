// The Vozizoz infantry's sound set: their own hurt and death voices, and a quiet armour layer under each
// bullet hit.
#pragma once

#include "game/actors/KX_ClientActor_Sounds_Armoured.h"

class KX_ClientActor_Sounds_VozizozInfantryman : public KX_ClientActor_Sounds_Armoured {
public:
    explicit KX_ClientActor_Sounds_VozizozInfantryman(unsigned char slotCount)
        : KX_ClientActor_Sounds_Armoured(slotCount) {}

    Tavik_Sound_ID GetHurtSID() override;
    Tavik_Sound_ID GetDeathSID(KX_WEAPON_ID weapon, bool headHit) override;
    void PlayBulletHitSound(bool headHit) override;
};
