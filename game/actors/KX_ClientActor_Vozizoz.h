// The friendly Vozizoz infantryman (character type 8), client half.
// Not built yet: a shell that keeps what it is made from and draws nothing.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/actors/KX_ClientActor_Human.h"

class KX_ClientActor_Vozizoz : public KX_ClientActor_Human {
public:
    // The client factory constructs it and then calls Initialise with the create message's fields.
    KX_ClientActor_Vozizoz();

    void SetupSound() override;

protected:
    explicit KX_ClientActor_Vozizoz(uint16_t classification);
};
