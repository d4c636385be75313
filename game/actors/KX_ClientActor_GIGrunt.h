// The GI grunt (character type 32), client half: carries the bag and the helmet.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/actors/KX_ClientActor_GI.h"

class KX_ClientActor_GIGrunt : public KX_ClientActor_GI {
public:
    static constexpr int32_t kClassNameText = 410;

    // The client factory constructs it, calls Initialise with the create message's fields, then
    // SetupAttachments.
    KX_ClientActor_GIGrunt();

    const char16_t* GetClassName() const override;

protected:
    explicit KX_ClientActor_GIGrunt(uint16_t classification);
};
