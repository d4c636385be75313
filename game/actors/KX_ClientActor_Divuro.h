// Divuro, the named sniper (character type 35), client half.
// The sniper's tank, name, sounds and aim beams, the beams drawn in templates of its own.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/actors/KX_ClientActor_RivuSniper.h"

class KX_ClientActor_Divuro : public KX_ClientActor_RivuSniper {
public:
    // The client factory constructs it and then calls Initialise with the create message's fields.
    KX_ClientActor_Divuro();

    const Tavik_Beam_Template* GetThickAimBeamTemplate() const override;
    const Tavik_Beam_Template* GetThinAimBeamTemplate() const override;

protected:
    explicit KX_ClientActor_Divuro(uint16_t classification);
};
