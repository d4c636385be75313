// The emplacement gunner suspicious of a threat: he goes to his preset gun (without manning it), or to a
// coverpoint within 10 m that shields him from the threat, or crouches where he stands, and watches the
// threat's direction from there, shouting now and then. In cover he crouches 5 s, then stands up or
// steps out to look for 5 s, and goes back. He asks his goal to defend (at the gun) or attack once he
// has seen the threat long enough, at once when he has just been defending, and to investigate when
// news puts the threat close by: nearer than 10 m ahead or 15 m behind.
#pragma once

#include "engine/core/Tavik_Vector_3.h"
#include "game/ai/KX_AI_Behaviour.h"

class KX_AI_LongTermGoal;

class KX_AI_Behaviour_EM_Suspicious : public KX_AI_Behaviour {
public:
    enum State : int32_t {
        STATE_NOT_STARTED = 0,
        STATE_GOING_TO_GUN = 1,
        STATE_MOVING_TO_COVER = 2,
        STATE_IN_COVER_CROUCHED = 3,
        STATE_IN_COVER_STANDING = 4,
        STATE_STEPPING_OUT = 5,
        STATE_GOING_BACK = 6,
        STATE_AT_GUN = 7,
        STATE_CROUCHED_IN_PLACE = 8,
    };
    static constexpr float kCoverSearchRange = 10.0f;
    static constexpr float kCoverTime = 5.0f;
    static constexpr float kLookPeriodMin = 2.0f;
    static constexpr float kLookPeriodMax = 4.0f;
    static constexpr float kLookArcMax = 0.7853982f;
    static constexpr uint32_t kSpeechShout = 3;
    static constexpr uint32_t kSpeechSeen = 5;
    static constexpr uint32_t kSpeechTargetCall = 32;

    // The parameter is the switch message that made the goal suspicious.
    KX_AI_Behaviour_EM_Suspicious(KX_AI_System* owner, void* parameter);
    ~KX_AI_Behaviour_EM_Suspicious() override;

    // Lets go of what it holds and starts afresh from the new message (the finished flag stays).
    void Restart(void* parameter) override;
    void Update() override;
    void SwitchAllGuidKnowledge(uint32_t a, uint32_t b) override;
    // Claims the coverpoint and runs for it; false (nothing claimed) for no such coverpoint or, when
    // asked to test it, a route the movement system rates poor.
    bool SwitchToMovingToCover(int32_t index, bool testRoute);

    int32_t GetState() const { return m_iState; }
    uint32_t GetThreatGuid() const { return m_uThreatGuid; }
    uint32_t GetEmplacementGuid() const { return m_uEmplacementGuid; }
    int32_t GetCoverpointIndex() const { return m_iCoverpointIndex; }
    bool GetCameFromDefending() const { return m_bCameFromDefending; }
    float GetShoutTimer() const { return m_fShoutTimer; }
    float GetCoverTimer() const { return m_fCoverTimer; }

private:
    void Startup(void* parameter);
    void CleanUp();
    void ReleaseCoverpoint();
    // The threat's direction afresh, looked at straight, and a new look period.
    void AimAtThreat();
    void LookAbout(float slice);
    void Request(uint32_t state, uint32_t alertSource);
    // Moves towards the move target; true on arrival or when it can move no further.
    bool StepToMoveTarget();
    // Cover from the threat within 10 m, or crouching where he stands.
    bool MoveToNearestCover();

    int32_t m_iState = STATE_NOT_STARTED;
    float m_fCoverTimer = 0.0f;
    KX_AI_LongTermGoal* m_pxGoal = nullptr;
    bool m_bCameFromDefending = false;
    float m_fLookTimer = 0.0f;
    uint32_t m_uThreatGuid = 999;
    Tavik_Vector_3 m_xThreatPosition;
    float m_fThreatTimeStamp = 0.0f;
    bool m_bThreatVisible = false;
    float m_fSeenTime = 0.0f;
    float m_fShoutTimer = 0.0f;
    uint32_t m_uEmplacementGuid = 999;
    int32_t m_iCoverpointIndex = -1;
    Tavik_Vector_3 m_xMoveTarget;
    bool m_bMoved = false;
    Tavik_Vector_3 m_xThreatDirection;
    Tavik_Vector_3 m_xLookDirection;
};
