// Dodeza, a GI buddy (character type 30), client half: carries the bag but no helmet.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/actors/KX_ClientActor_GI.h"

class KX_ClientActor_Dodeza : public KX_ClientActor_GI {
public:
    static constexpr int32_t kClassNameText = 408;

    // The client factory constructs it, calls Initialise with the create message's fields, then
    // SetupAttachments.
    KX_ClientActor_Dodeza();

    const char16_t* GetClassName() const override;
    bool ShouldHaveZoruAttachment() const override { return false; }

protected:
    explicit KX_ClientActor_Dodeza(uint16_t classification);
};
