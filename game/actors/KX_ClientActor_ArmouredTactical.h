// The tactical armour (character type 25), client half.
// Not built yet: a shell that keeps what it is made from and draws nothing.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/actors/KX_ClientEntity_Actor.h"

class KX_ClientActor_ArmouredTactical : public KX_ClientEntity_Actor {
public:
    // The client factory constructs it and then calls Initialise with the create message's fields.
    KX_ClientActor_ArmouredTactical();

    void SetupSound() override;

protected:
    explicit KX_ClientActor_ArmouredTactical(uint16_t classification);
};
