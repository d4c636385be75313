// The GI soldiers' sound set: their own hurt and death voices.
#pragma once

#include "game/actors/KX_ClientActor_Sounds.h"

class KX_ClientActor_Sounds_GIGrunt : public KX_ClientActor_Sounds {
public:
    explicit KX_ClientActor_Sounds_GIGrunt(unsigned char slotCount) : KX_ClientActor_Sounds(slotCount) {}

    Tavik_Sound_ID GetHurtSID() override;
    Tavik_Sound_ID GetDeathSID(KX_WEAPON_ID weapon, bool headHit) override;
};
