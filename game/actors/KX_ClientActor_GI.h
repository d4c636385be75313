// The client half shared by the GI soldiers and the player characters: a humanoid that carries its
// weapons and gear as attachments.
// Not built yet: a shell; its attachments are not set up.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/actors/KX_ClientActor_Human.h"

class KX_ClientActor_GI : public KX_ClientActor_Human {
public:
    KX_ClientActor_GI();

    // Fits the soldier's attachments once it is initialised.
    virtual void SetupAttachments();

    void SetupSound() override;

protected:
    explicit KX_ClientActor_GI(uint16_t classification);
};
