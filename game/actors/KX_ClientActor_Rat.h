// The chemical rat, a creature (character type 20), client half. It picks idle, walk or run from its own
// speed, faces the way the server turns it but always level, can be struck in melee by the player
// character, and fades out over a second when it dies instead of vanishing.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/actors/KX_ClientEntity_Actor.h"

struct KX_Msg_Actor_Create;

class KX_ClientActor_Rat : public KX_ClientEntity_Actor {
public:
    static constexpr uint32_t kAnimIdle = 0x3CA03FE0u;
    static constexpr uint32_t kAnimWalk = 0x3CA275D5u;
    static constexpr uint32_t kAnimRun = 0xBFE424FFu;
    static constexpr uint32_t kAnimDie = 0x56A22FE8u;
    static constexpr uint32_t kImpactEffect = 0xCE58863Au;
    static constexpr float kIdleSpeed = 0.05f;
    static constexpr float kRunSpeed = 3.0f;
    static constexpr int32_t kClassNameText = 392;
    // The dynamic box both creatures are tested with.
    static constexpr int32_t kCreatureBoxKind = 11;
    // The player character's melee attack against a creature.
    static constexpr int32_t kCreatureMeleeAttackAnim = 133;

    KX_ClientActor_Rat();
    ~KX_ClientActor_Rat() override;
    // Made, initialised and idling from its create message; null when memory runs out.
    static KX_ClientActor_Rat* Create(const KX_Msg_Actor_Create& message);

    void GetBB(Tavik_Bounding_Box& box, bool world) const override;
    bool IsCurrentlySuitableForMelee(uint32_t /*attackerGuid*/) const override { return true; }
    bool ShouldBeInvisibleWhenDead() const override { return false; }
    void UpdateAnimation() override;
    const char16_t* GetClassName() const override;
    uint32_t GetBlipColour() const override { return 0xFFFF4040u; }
    bool IsHostile(uint32_t /*otherGuid*/) const override { return true; }
    int32_t GetTolvoMeleeAttackAnim() const override { return kCreatureMeleeAttackAnim; }
    void MakeImpactEffect(KX_WEAPON_ID weapon, const Tavik_Vector_3& hitPosition, const Tavik_LOS_InputData& input,
                          const Tavik_LOS_OutputData& output, uint32_t value, bool flag) override;

    float GetFadeAlpha() const { return m_fFadeAlpha; }
    // The clip playing as the primary animation, 0 for none.
    uint32_t GetPrimaryClip() const;

    // What both creatures share: the dying frame (die animation, then the fade) and, alive, full
    // opacity and a level body. True while dead.
    static bool UpdateDeathAndFacing(KX_ClientEntity_Actor& creature, uint32_t dieAnim, float& fadeAlpha);
    // Plays the clip as the primary animation unless it is already the one playing (and, when
    // `checkReverse`, already playing that way round).
    static void PlayClip(KX_ClientEntity_Actor& creature, uint32_t clip, bool looped, bool blend, bool reverse = false,
                         bool checkReverse = false);

protected:
    explicit KX_ClientActor_Rat(uint16_t classification);

private:
    float m_fFadeAlpha = -1.0f;
};
