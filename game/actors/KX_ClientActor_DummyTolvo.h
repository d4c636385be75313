// A player's hologram decoy double (character type 29), client half: first the body the owner leaves
// behind while he steers his hologram, later the hologram that fades out when he returns. It takes
// over the owner's pose when its mode changes, is drawn with the holographic skin, hums and crackles
// while it is the hologram, and shows wounds only while it is the solid body.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entity/Tavik_Hashed_List.h"
#include "game/actors/KX_ClientEntity_Actor.h"
#include "game/actors/KX_Msg_DummyTolvo.h"

class KX_ClientActor_DummyTolvo : public KX_ClientEntity_Actor {
public:
    static constexpr uint16_t kClassification = 0x803B;

    // The primary animation the double plays as the owner's body, and as the hologram.
    static constexpr uint32_t kBodyAnim = 6;
    static constexpr uint32_t kHologramAnim = 0;
    // The fade-out a fade message starts, and the flicker it is shown with.
    static constexpr float kFadeOutTime = 0.75f;
    static constexpr float kFadeFlickerRate = 0.2f;
    static constexpr float kFadeFlickerVariance = 0.1f;

    KX_ClientActor_DummyTolvo();
    // Leaves the holographic set, silences the hum and leaves s_xList.
    ~KX_ClientActor_DummyTolvo() override;

    // The double of the create message, placed, skinned and given its owner and mode; null when memory
    // runs out. The holographic set and the pose are left to the first mode message.
    static KX_ClientActor_DummyTolvo* Create(const KX_Msg_DummyTolvo_Create* message);
    // The client factory's form: null when the message does not carry the double's create message whole.
    static KX_ClientActor_DummyTolvo* Create(const Tavik_Message& message);

    // 0x808F decoy mode and 0x8093 fade; the rest to the actor base.
    bool HandleMessage(const Tavik_Message* message) override;
    void Update() override;
    // The solid body is drawn in the normal pass; the hologram only in the late one.
    void Render() override;
    void RenderLate() override;
    bool IsInAimingAnimState() const override;
    bool ShouldBeInvisibleWhenDead() const override { return false; }
    // The double's body orientation is never blended.
    void UpdateAnimation() override {}
    // Wounds, and blood on the wall behind, only on the solid body.
    void MakeImpactEffect(KX_WEAPON_ID weapon, const Tavik_Vector_3& hitPosition, const Tavik_LOS_InputData& input,
                          const Tavik_LOS_OutputData& output, uint32_t value, bool flag) override;

    uint32_t GetDecoyMode() const { return m_uDecoyMode; }
    uint32_t GetOwnerGUID() const { return m_uOwnerGUID; }
    float GetFadeTime() const { return m_fFadeTime; }
    int32_t GetSoundHandle() const { return m_iSoundHandle; }

    // The owner's double (destroyed ones and removed entries do not count); null when he has none.
    static KX_ClientActor_DummyTolvo* FindByOwner(uint32_t ownerGuid);

    // Every live double, 4 buckets by GUID.
    static Tavik_Hashed_List<KX_ClientActor_DummyTolvo> s_xList;

protected:
    explicit KX_ClientActor_DummyTolvo(uint16_t classification);

private:
    void HandleDecoyMode(uint32_t mode);
    void HandleFade();
    void TakeOwnersPose(uint32_t mode);

protected:
    uint32_t m_uDecoyMode = DECOY_MODE_HOLOGRAM;
    uint32_t m_uOwnerGUID = 999;
    float m_fFadeTime = 0.0f;
    int32_t m_iSoundHandle = -1;
};
