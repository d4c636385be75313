// The SandR wave NPC's sound set: its own hurt voice.
#pragma once

#include "game/actors/KX_ClientActor_Sounds.h"

class KX_ClientActor_Sounds_SandR : public KX_ClientActor_Sounds {
public:
    explicit KX_ClientActor_Sounds_SandR(unsigned char slotCount) : KX_ClientActor_Sounds(slotCount) {}

    Tavik_Sound_ID GetHurtSID() override;
};
