// Divuro, the named sniper (character type 35), client half.
// The sniper's tank, name and sounds; its aim beams (in templates of its own) are not built yet.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/actors/KX_ClientActor_RivuSniper.h"

class KX_ClientActor_Divuro : public KX_ClientActor_RivuSniper {
public:
    // The client factory constructs it and then calls Initialise with the create message's fields.
    KX_ClientActor_Divuro();

protected:
    explicit KX_ClientActor_Divuro(uint16_t classification);
};
