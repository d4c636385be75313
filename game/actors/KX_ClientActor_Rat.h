// The chemical rat, a creature (character type 20), client half.
// Not built yet: a shell that keeps what it is made from and draws nothing.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/actors/KX_ClientEntity_Actor.h"

class KX_ClientActor_Rat : public KX_ClientEntity_Actor {
public:
    KX_ClientActor_Rat();
    // Made from the data of its create message; null when memory runs out.
    static KX_ClientActor_Rat* Create(const uint8_t* data, uint32_t size);

protected:
    explicit KX_ClientActor_Rat(uint16_t classification);
};
