// A GI grunt (character type 32), client half.
// Not built yet: a shell that keeps what it is made from and draws nothing.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/actors/KX_ClientActor_GI.h"

class KX_ClientActor_GIGrunt : public KX_ClientActor_GI {
public:
    // The client factory constructs it and then calls Initialise with the create message's fields.
    KX_ClientActor_GIGrunt();

protected:
    explicit KX_ClientActor_GIGrunt(uint16_t classification);
};
