// What the suspicious infantryman and the suspicious emplacement gunner share: the threat they watch
// (refreshed, shouted at, asked about), the coverpoint they hold, the look about in the threat's
// direction and the short walks out of cover and back.
#pragma once

#include "engine/core/Tavik_Vector_3.h"
#include "game/ai/KX_AI_Behaviour.h"

class KX_AI_LongTermGoal;

class KX_AI_Behaviour_CoverWatch : public KX_AI_Behaviour {
public:
    static constexpr float kLookPeriodMin = 2.0f;
    static constexpr float kLookPeriodMax = 4.0f;
    static constexpr float kLookArcMax = 0.7853982f;

    void SwitchAllGuidKnowledge(uint32_t a, uint32_t b) override;

    uint32_t GetThreatGuid() const { return m_uThreatGuid; }
    int32_t GetCoverpointIndex() const { return m_iCoverpointIndex; }
    float GetShoutTimer() const { return m_fShoutTimer; }

protected:
    KX_AI_Behaviour_CoverWatch(KX_AI_System* owner, KX_AI_BEHAVIOUR_ID id) : KX_AI_Behaviour(owner, id) {}

    // The threat named by the switch message; false when there is none to watch.
    bool TakeThreat(void* parameter);
    // Refreshes the threat details; on news shouts (once the pause has run out) and aims afresh at
    // the threat. True on news.
    bool RefreshThreat(uint32_t shoutCategory);
    void CountDownShout(float slice);
    // Asks the goal for a state about the threat and finishes.
    void Request(uint32_t state, uint32_t alertSource);
    void ReleaseCoverpoint();
    // Claims the coverpoint and runs for it; false (nothing claimed) for no such coverpoint or, when
    // asked to test it, a route the movement system rates poor.
    bool ClaimCover(int32_t index, bool testRoute);
    // The threat's direction afresh, looked at straight, and a new look period.
    void AimAtThreat();
    // Counts the look period down; at its end, a new direction within the arc about the threat's.
    void LookAbout(float slice);
    // Moves towards the move target; true on arrival or when it can move no further.
    bool StepToMoveTarget();
    static float LookPeriod();
    static float Draw();
    void Speak(uint32_t category);

    KX_AI_LongTermGoal* m_pxGoal = nullptr;
    uint32_t m_uThreatGuid = 999;
    Tavik_Vector_3 m_xThreatPosition;
    float m_fThreatTimeStamp = 0.0f;
    bool m_bThreatVisible = false;
    float m_fSeenTime = 0.0f;
    float m_fShoutTimer = 0.0f;
    float m_fLookTimer = 0.0f;
    int32_t m_iCoverpointIndex = -1;
    Tavik_Vector_3 m_xMoveTarget;
    // Out of cover after stepping out to look (cleared with the coverpoint).
    bool m_bSteppedOut = false;
    Tavik_Vector_3 m_xThreatDirection;
    Tavik_Vector_3 m_xLookDirection;
};
