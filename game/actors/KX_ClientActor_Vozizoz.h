// The friendly Vozizoz infantryman (character type 8), client half: the plainest humanoid, with its own
// name, a green radar blip, its sound set, and standing anims that put the scrambled ones first.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/actors/KX_ClientActor_Human.h"

class KX_ClientActor_Vozizoz : public KX_ClientActor_Human {
public:
    static constexpr int32_t kClassNameText = 378;
    static constexpr uint32_t kFriendlyBlipColour = 0xFF40FF40u;

    // The client factory constructs it and then calls Initialise with the create message's fields.
    KX_ClientActor_Vozizoz();

    void UpdateAnimation() override;
    void SetupSound() override;
    const char16_t* GetClassName() const override;
    uint32_t GetBlipColour() const override { return kFriendlyBlipColour; }

protected:
    explicit KX_ClientActor_Vozizoz(uint16_t classification);
};
