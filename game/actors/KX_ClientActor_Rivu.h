// The client half shared by the enemy Rivu soldiers: a humanoid.
// Not built yet: a shell that keeps what it is made from and draws nothing.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/actors/KX_ClientActor_Human.h"

class KX_ClientActor_Rivu : public KX_ClientActor_Human {
public:
    // The client factory constructs it and then calls Initialise with the create message's fields.
    KX_ClientActor_Rivu();

    void SetupSound() override;

protected:
    explicit KX_ClientActor_Rivu(uint16_t classification);
};
