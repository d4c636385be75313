// The tactical armour's sound set: no footsteps, and a bullet hit on its plating alone.
#pragma once

#include "game/actors/KX_ClientActor_Sounds_Armoured.h"

class KX_ClientActor_Sounds_TAN : public KX_ClientActor_Sounds_Armoured {
public:
    explicit KX_ClientActor_Sounds_TAN(unsigned char slotCount) : KX_ClientActor_Sounds_Armoured(slotCount) {}

    void PlayFootstepSound(short material) override;
    void PlayBulletHitSound(bool headHit) override;
};
