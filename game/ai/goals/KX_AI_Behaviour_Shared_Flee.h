// Behaviour 11: get away from a danger (a team-mate about to blow up, or a grenade): react, warn the
// team once per warning, run at least 15 m away, then ask the goal to investigate where the danger
// came from.
#pragma once

#include "engine/core/Tavik_Vector_3.h"
#include "game/ai/KX_AI_Behaviour.h"

class KX_AI_LongTermGoal;

class KX_AI_Behaviour_Shared_Flee : public KX_AI_Behaviour {
public:
    static constexpr float kFleeDistance = 15.0f;

    // The parameter is the KX_AI_TM_SwitchState that sent the NPC fleeing.
    KX_AI_Behaviour_Shared_Flee(KX_AI_System* owner, void* parameter);
    ~KX_AI_Behaviour_Shared_Flee() override;
    void Update() override;
    void SwitchAllGuidKnowledge(uint32_t a, uint32_t b) override;

    int32_t GetPhase() const { return m_iPhase; }
    float GetTimer() const { return m_fTimer; }
    uint32_t GetDangerGuid() const { return m_uDangerGuid; }
    const Tavik_Vector_3& GetDangerPosition() const { return m_xDangerPosition; }

private:
    void RunAway();
    void AskToInvestigate(uint32_t target);

    int32_t m_iPhase = 0;
    float m_fTimer = 0.0f;
    KX_AI_LongTermGoal* m_pxGoal = nullptr;
    uint32_t m_uDangerGuid = 999;
    Tavik_Vector_3 m_xDangerPosition;
    uint32_t m_uSourceGuid = 999;
};
