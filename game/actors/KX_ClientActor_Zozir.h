// Zozir, a GI soldier (character type 36), client half: no bag, no helmet, and always the same weapon
// state whatever it holds.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/actors/KX_ClientActor_GI.h"

class KX_ClientActor_Zozir : public KX_ClientActor_GI {
public:
    static constexpr int32_t kClassNameText = 889;

    // The client factory constructs it, calls Initialise with the create message's fields, then
    // SetupAttachments.
    KX_ClientActor_Zozir();

    const char16_t* GetClassName() const override;
    bool ShouldHaveZoruAttachment() const override { return false; }
    bool ShouldHaveDazidiAttachment() const override { return false; }
    // 1 while aiming is asked for, else 0, whatever the weapon.
    uint32_t GetWeaponState(bool aiming) const override { return aiming ? 1u : 0u; }

protected:
    explicit KX_ClientActor_Zozir(uint16_t classification);
};
