// The Duzarer, a creature (character type 24), client half.
// Not built yet: a shell that keeps what it is made from and draws nothing.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/actors/KX_ClientEntity_Actor.h"

class KX_ClientActor_Duzarer : public KX_ClientEntity_Actor {
public:
    KX_ClientActor_Duzarer();
    // Made from the data of its create message; null when memory runs out.
    static KX_ClientActor_Duzarer* Create(const uint8_t* data, uint32_t size);

    void SetupSound() override;

protected:
    explicit KX_ClientActor_Duzarer(uint16_t classification);
};
