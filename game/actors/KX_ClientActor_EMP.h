// The EMP soldier (character type 16), client half.
// Not built yet: a shell that keeps what it is made from and draws nothing.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/actors/KX_ClientActor_Human.h"

class KX_ClientActor_EMP : public KX_ClientActor_Human {
public:
    // The client factory constructs it and then calls Initialise with the create message's fields.
    KX_ClientActor_EMP();

protected:
    explicit KX_ClientActor_EMP(uint16_t classification);
};
