// The chemical spider, a creature (character type 19), client half. Like the rat it picks its
// animation from its own velocity, faces level and fades when it dies; it also lands, attacks, falls,
// strafes and walks backwards.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/actors/KX_ClientEntity_Actor.h"

struct KX_Msg_Actor_Create;

class KX_ClientActor_Spider : public KX_ClientEntity_Actor {
public:
    static constexpr uint32_t kAnimIdle = 0x0F756B7Cu;
    // Forwards; backwards when played reversed.
    static constexpr uint32_t kAnimWalk = 0xB62D15E3u;
    static constexpr uint32_t kAnimStrafeRight = 0xDAF1DD28u;
    static constexpr uint32_t kAnimStrafeLeft = 0xDDC2F37Bu;
    static constexpr uint32_t kAnimFall = 0x0F6F3E97u;
    static constexpr uint32_t kAnimLand = 0x0F72A193u;
    static constexpr uint32_t kAnimAttack = 0xD39F0AD1u;
    static constexpr uint32_t kAnimDie = 0xDE7277CCu;
    static constexpr uint32_t kImpactEffect = 0x1E8D9BBCu;
    static constexpr uint32_t kAnimFlagLanded = 4;
    static constexpr uint32_t kAnimFlagAttack = 1;
    static constexpr float kFallingSpeed = 3.0f;
    static constexpr float kStillSpeedSquared = 0.01f;
    static constexpr float kForwardShare = 0.5f;
    static constexpr int32_t kClassNameText = 391;

    KX_ClientActor_Spider();
    ~KX_ClientActor_Spider() override;
    // Made, initialised and idling from its create message; null when memory runs out.
    static KX_ClientActor_Spider* Create(const KX_Msg_Actor_Create& message);

    void GetBB(Tavik_Bounding_Box& box, bool world) const override;
    bool IsCurrentlySuitableForMelee(uint32_t /*attackerGuid*/) const override { return true; }
    bool ShouldBeInvisibleWhenDead() const override { return false; }
    void UpdateAnimation() override;
    const char16_t* GetClassName() const override;
    uint32_t GetBlipColour() const override { return 0xFFFF4040u; }
    bool IsHostile(uint32_t /*otherGuid*/) const override { return true; }
    int32_t GetTolvoMeleeAttackAnim() const override;
    void MakeImpactEffect(KX_WEAPON_ID weapon, const Tavik_Vector_3& hitPosition, const Tavik_LOS_InputData& input,
                          const Tavik_LOS_OutputData& output, uint32_t value, bool flag) override;

    float GetFadeAlpha() const { return m_fFadeAlpha; }

protected:
    explicit KX_ClientActor_Spider(uint16_t classification);

private:
    float m_fFadeAlpha = -1.0f;
};
