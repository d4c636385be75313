// A player's hologram decoy double (character type 29), client half.
// Not built yet: a shell that keeps what it is made from and draws nothing.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/actors/KX_ClientEntity_Actor.h"

class KX_ClientActor_DummyTolvo : public KX_ClientEntity_Actor {
public:
    static constexpr uint16_t kClassification = 0x803B;

    KX_ClientActor_DummyTolvo();
    // Made from the data of its create message; null when memory runs out.
    static KX_ClientActor_DummyTolvo* Create(const uint8_t* data, uint32_t size);

protected:
    explicit KX_ClientActor_DummyTolvo(uint16_t classification);
};
