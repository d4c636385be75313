// A marksman that knows roughly where a threat is: it crouches where it stands and glances about the
// threat's direction, and asks its goal for the defending state once it has seen the threat for the
// vision delay of its distance (at once when its goal says to react at once). Without a threat it ends.
#pragma once

#include "engine/core/Tavik_Vector_3.h"
#include "game/ai/KX_AI_Behaviour.h"

class KX_AI_LongTermGoal;

class KX_AI_Behaviour_S_Suspicious : public KX_AI_Behaviour {
public:
    static constexpr int32_t STATE_WATCHING = 1;
    static constexpr float kGlancePeriod = 2.0f;

    // The parameter is the switch message that made the goal suspicious.
    KX_AI_Behaviour_S_Suspicious(KX_AI_System* owner, void* parameter);
    ~KX_AI_Behaviour_S_Suspicious() override;

    void Restart(void* parameter) override;
    void Update() override;
    void SwitchAllGuidKnowledge(uint32_t a, uint32_t b) override;

    int32_t GetState() const { return m_iState; }
    uint32_t GetThreatGuid() const { return m_uThreatGuid; }
    const Tavik_Vector_3& GetLookDirection() const { return m_xLookDirection; }
    const Tavik_Vector_3& GetGlanceDirection() const { return m_xGlanceDirection; }
    float GetLookTimer() const { return m_fLookTimer; }

private:
    // Looks towards the threat's position and starts the glance rhythm again.
    void FaceThreat();

    int32_t m_iState = 0;
    KX_AI_LongTermGoal* m_pxGoal = nullptr;
    bool m_bReactAtOnce = false;
    uint32_t m_uThreatGuid = 999;
    Tavik_Vector_3 m_xThreatPosition;
    float m_fThreatTime = 0.0f;
    bool m_bThreatVisible = false;
    float m_fVisibleTime = 0.0f;
    float m_fLookTimer = 0.0f;
    Tavik_Vector_3 m_xLookDirection;
    Tavik_Vector_3 m_xGlanceDirection;
};
