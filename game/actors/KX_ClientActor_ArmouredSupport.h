// The support armour (character type 27), client half.
// Not built yet: a shell that keeps what it is made from and draws nothing.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/actors/KX_ClientEntity_Actor.h"

class KX_ClientActor_ArmouredSupport : public KX_ClientEntity_Actor {
public:
    // The client factory constructs it and then calls Initialise with the create message's fields.
    KX_ClientActor_ArmouredSupport();

protected:
    explicit KX_ClientActor_ArmouredSupport(uint16_t classification);
};
