// A heavy armoured suit that knows roughly where a threat is: it turns on the spot to look about the
// threat's direction, a new glance every two to four seconds, and asks its goal to defend as soon as it
// sees the threat. It never walks and never finishes on its own otherwise.
#pragma once

#include "engine/core/Tavik_Vector_3.h"
#include "game/ai/KX_AI_Behaviour.h"

class KX_AI_LongTermGoal;

class KX_AI_Behaviour_AN_Suspicious : public KX_AI_Behaviour {
public:
    static constexpr float kLookPeriodMin = 2.0f;
    static constexpr float kLookPeriodMax = 4.0f;
    static constexpr float kLookArcMax = 0.7853982f;

    // The parameter is the switch message that made the goal suspicious.
    KX_AI_Behaviour_AN_Suspicious(KX_AI_System* owner, void* parameter);
    ~KX_AI_Behaviour_AN_Suspicious() override;

    void Update() override;
    void SwitchAllGuidKnowledge(uint32_t a, uint32_t b) override;

    uint32_t GetThreatGuid() const { return m_uThreatGuid; }
    float GetLookTimer() const { return m_fLookTimer; }
    const Tavik_Vector_3& GetThreatDirection() const { return m_xThreatDirection; }
    const Tavik_Vector_3& GetLookDirection() const { return m_xLookDirection; }

private:
    // Faces the threat afresh: its direction, looked at straight, and a new look period.
    void AimAtThreat();

    KX_AI_LongTermGoal* m_pxGoal = nullptr;
    float m_fLookTimer = 0.0f;
    uint32_t m_uThreatGuid = 999;
    Tavik_Vector_3 m_xThreatPosition;
    float m_fThreatTimeStamp = 0.0f;
    bool m_bThreatVisible = false;
    float m_fVisibleTime = 0.0f;
    Tavik_Vector_3 m_xThreatDirection;
    Tavik_Vector_3 m_xLookDirection;
};
