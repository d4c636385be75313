// The Duzarer, the large grazing creature (character type 24), client half. It turns its behaviours'
// anim flags (graze, variations, melee) and its own speed into animations, makes a random noise every one
// to four seconds while it runs, plays one of three deaths, fades out over a second once that has
// finished, and is hidden by the first update that finds it nearly faded.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/actors/KX_ClientEntity_Actor.h"

struct KX_Msg_Actor_Create;

class KX_ClientActor_Duzarer : public KX_ClientEntity_Actor {
public:
    static constexpr uint32_t kAnimIdle = 0x2609DDFEu;
    static constexpr uint32_t kAnimWalk = 0x74D892A1u;
    static constexpr uint32_t kAnimRun = 0x35513EB3u;
    static constexpr uint32_t kAnimMelee = 0xE251193Fu;
    static constexpr uint32_t kAnimStandingVariation = 0x7872FD16u;
    static constexpr uint32_t kAnimGraze = 0x01F495ACu;
    static constexpr uint32_t kAnimGrazingVariationA = 0xD368E5A8u;
    static constexpr uint32_t kAnimGrazingVariationB = 0x0C6BC71Du;
    static constexpr uint32_t kNumDeaths = 3;
    static const uint32_t s_auDieAnims[kNumDeaths];
    static constexpr uint32_t kAnimFlagMelee = 42;
    static constexpr uint32_t kAnimFlagGraze = 59;
    static constexpr uint32_t kAnimFlagVariation = 60;
    static constexpr uint32_t kAnimFlagGrazingVariationB = 61;
    static constexpr float kIdleSpeedSquared = 0.1f;
    static constexpr float kRunSpeedSquared = 16.0f;
    static constexpr uint32_t kImpactEffect = 0xE8C8E444u;
    static constexpr int32_t kClassNameText = 389;
    static constexpr int32_t kBoundingBoxKind = 13;
    static constexpr float kHiddenFade = 0.99f;

    KX_ClientActor_Duzarer();
    ~KX_ClientActor_Duzarer() override;
    // Made, initialised and idling from its create message; null when memory runs out.
    static KX_ClientActor_Duzarer* Create(const KX_Msg_Actor_Create& message);

    bool HandleMessage(const Tavik_Message* message) override;
    void GetBB(Tavik_Bounding_Box& box, bool world) const override;
    bool ShouldMakeMovementNoise() const override;
    bool ShouldBeInvisibleWhenDead() const override { return false; }
    void UpdateAnimation() override;
    void SetupSound() override;
    // Unless `keep`, opaque again with nothing faded (a respawn).
    void ResetSFX(bool keep) override;
    void GetAutoTargetPosition(Tavik_Vector_3& out, uint32_t index) const override;
    void GetHeadPosition(Tavik_Vector_3& out) const override;
    void MakeImpactEffect(KX_WEAPON_ID weapon, const Tavik_Vector_3& hitPosition, const Tavik_LOS_InputData& input,
                          const Tavik_LOS_OutputData& output, uint32_t value, bool flag) override;
    const char16_t* GetClassName() const override;
    uint32_t GetBlipColour() const override { return 0xFFFF4040u; }
    bool IsHostile(uint32_t /*otherGuid*/) const override { return true; }

    // The running noise a draw picks: 1801 for 1, 1802 for 2, 1800 for 0 and 3 (twice as often).
    static uint32_t PickRunningNoise(uint32_t draw);

    float GetRunNoiseTimer() const { return m_fRunNoiseTimer; }
    float GetFadeAmount() const { return m_fFadeAmount; }

protected:
    explicit KX_ClientActor_Duzarer(uint16_t classification);

private:
    void Play(uint32_t clip, bool looped, float tween);
    bool PrimaryFinished() const;
    bool IsDying(uint32_t clip) const;

    float m_fRunNoiseTimer = 0.0f;
    float m_fFadeAmount = 0.0f;
};
