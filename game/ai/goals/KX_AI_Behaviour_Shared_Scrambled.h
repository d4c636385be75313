// Behaviour 12: an NPC caught by a scrambler grenade's blast staggers or fires a panic burst while any
// gone-off scrambler reaches it, then asks its goal to investigate the thrower.
#pragma once

#include "engine/core/Tavik_Vector_3.h"
#include "game/ai/KX_AI_Behaviour.h"

class KX_AI_LongTermGoal;

class KX_AI_Behaviour_Shared_Scrambled : public KX_AI_Behaviour {
public:
    static constexpr uint32_t kAnimStagger = 48;
    static constexpr uint32_t kAnimPanicFire = 47;

    // The parameter is the KX_AI_TM_SwitchState naming the grenade.
    KX_AI_Behaviour_Shared_Scrambled(KX_AI_System* owner, void* parameter);
    ~KX_AI_Behaviour_Shared_Scrambled() override;
    void Update() override;
    void SwitchAllGuidKnowledge(uint32_t a, uint32_t b) override;

    int32_t GetPhase() const { return m_iPhase; }
    uint32_t GetGrenadeGuid() const { return m_uGrenadeGuid; }

private:
    int32_t m_iPhase = 0;
    KX_AI_LongTermGoal* m_pxGoal = nullptr;
    float m_fTimer = 0.0f;
    uint32_t m_uGrenadeGuid = 999;
    uint32_t m_uThrowerGuid = 999;
    Tavik_Vector_3 m_xThrowerPosition;
};
