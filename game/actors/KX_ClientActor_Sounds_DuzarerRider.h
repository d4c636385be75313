// The dismounted Duzarer rider's sound set: its own hurt and death voices.
#pragma once

#include "game/actors/KX_ClientActor_Sounds.h"

class KX_ClientActor_Sounds_DuzarerRider : public KX_ClientActor_Sounds {
public:
    explicit KX_ClientActor_Sounds_DuzarerRider(unsigned char slotCount) : KX_ClientActor_Sounds(slotCount) {}

    Tavik_Sound_ID GetHurtSID() override;
    Tavik_Sound_ID GetDeathSID(KX_WEAPON_ID weapon, bool headHit) override;
};
