// The client half shared by the GI soldiers and the player characters: a humanoid with the GI body's
// leg bones and gait numbers, a green radar blip, a carried bag and helmet hung on its skin, idle
// gestures the server asks for through anim flags, a talking layer while it speaks, and wounds that go
// in and out of the body (with blood on the wall behind).
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/actors/KX_ClientActor_Human.h"

// Hip, knee and ankle of each leg of the GI skeleton, each list ending with -1.
extern const int aiKX_TOLVO_LEG_BONES_L[4];
extern const int aiKX_TOLVO_LEG_BONES_R[4];

class KX_ClientActor_GI : public KX_ClientActor_Human {
public:
    // One attachment as content describes it: what it is known by, where it hangs, what it draws and,
    // for an animated model, the clip it loops (all name hashes).
    struct AttachData {
        uint32_t uID;
        uint32_t uMarker;
        // A shape's name hash or, when no shape has it, a skin's.
        uint32_t uModel;
        uint32_t uAnimation;
    };
    // The bag and the helmet.
    static const AttachData s_xDazidiAttachData;
    static const AttachData s_xZoruAttachData;

    static constexpr uint32_t kFriendlyBlipColour = 0xFF40FF40u;

    // The layer that moves the lips while a line plays.
    static constexpr uint32_t kLayerTalking = 21;

    KX_ClientActor_GI();

    // ---- Overrides --------------------------------------------------------------------------------------
    bool IsInAimingAnimState() const override { return m_uAnimState == 1 || m_uAnimState == 3; }
    void UpdateAnimation() override;
    void SetupSound() override;
    void MakeImpactEffect(KX_WEAPON_ID weapon, const Tavik_Vector_3& hitPosition, const Tavik_LOS_InputData& input,
                          const Tavik_LOS_OutputData& output, uint32_t value, bool flag) override;
    const int* GetLegBonesForIK(bool left) const override;
    float GetAnimStateMinTime() const override { return 2.5f; }
    bool HasHitAnims() const override { return false; }
    uint32_t GetBlipColour() const override { return kFriendlyBlipColour; }

    // ---- Operations this class adds -------------------------------------------------------------------
    // Fits the bag and the helmet the class carries, once the actor is initialised.
    virtual void SetupAttachments();
    // The helmet and the bag.
    virtual bool ShouldHaveZoruAttachment() const { return true; }
    virtual bool ShouldHaveDazidiAttachment() const { return true; }

    // Hangs the attachment on its marker, or refreshes one of that ID (model, clip and marker) keeping it
    // hidden or shown as it was. Nothing without an attachment system or a model.
    void AddAttachment(const AttachData& data);

    float GetGestureHoldTime() const { return m_fGestureHoldTime; }

protected:
    explicit KX_ClientActor_GI(uint16_t classification);

    float m_fGestureHoldTime = 0.0f;
};
