// The Rivu snipers' sound set: the infantry's voices and armour layer, with the explosion death cry
// whatever killed them.
#pragma once

#include "game/actors/KX_ClientActor_Sounds_RivuInfantryman.h"

class KX_ClientActor_Sounds_RivuSniper : public KX_ClientActor_Sounds_RivuInfantryman {
public:
    explicit KX_ClientActor_Sounds_RivuSniper(unsigned char slotCount)
        : KX_ClientActor_Sounds_RivuInfantryman(slotCount) {}

    Tavik_Sound_ID GetDeathSID(KX_WEAPON_ID weapon, bool headHit) override;
};
