// Dazidi, the GI medic buddy (character type 31), client half: carries the bag but no helmet, and
// hands over a syringe or a magazine, shown in her left hand from one event of the gesture clip to the
// next.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/actors/KX_ClientActor_GI.h"

class KX_ClientActor_Dazidi : public KX_ClientActor_GI {
public:
    static constexpr int32_t kClassNameText = 409;
    // The frame flag of the gesture clip at which a prop appears or goes.
    static constexpr uint32_t kPropEventFlag = 0x00400000u;
    static const AttachData s_xHealthPackAttachData;
    static const AttachData s_xWeaponMagazineAttachData;

    // The client factory constructs it, calls Initialise with the create message's fields, then
    // SetupAttachments.
    KX_ClientActor_Dazidi();

    const char16_t* GetClassName() const override;
    bool ShouldHaveZoruAttachment() const override { return false; }
    // The bag, then both props, hidden until a gesture hands one over.
    void SetupAttachments() override;
    void UpdateAnimation() override;

    bool IsPropShown() const { return m_bPropShown; }

protected:
    explicit KX_ClientActor_Dazidi(uint16_t classification);

    bool m_bPropShown = false;
};
