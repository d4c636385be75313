// The emplacement gunner suspicious of a threat: he goes to his preset gun (without manning it), or to a
// coverpoint within 10 m that shields him from the threat, or crouches where he stands, and watches the
// threat's direction from there, shouting now and then. In cover he crouches 5 s, then stands up or
// steps out to look for 5 s, and goes back. He asks his goal to defend (at the gun) or attack once he
// has seen the threat long enough, at once when he has just been defending, and to investigate when
// news puts the threat close by: nearer than 10 m ahead or 15 m behind.
#pragma once

#include "game/ai/goals/KX_AI_Behaviour_CoverWatch.h"

class KX_AI_Behaviour_EM_Suspicious : public KX_AI_Behaviour_CoverWatch {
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
    static constexpr uint32_t kSpeechShout = 3;
    static constexpr uint32_t kSpeechSeen = 5;
    static constexpr uint32_t kSpeechTargetCall = 32;

    // The parameter is the switch message that made the goal suspicious.
    KX_AI_Behaviour_EM_Suspicious(KX_AI_System* owner, void* parameter);
    ~KX_AI_Behaviour_EM_Suspicious() override;

    // Lets go of what it holds and starts afresh from the new message (the finished flag stays).
    void Restart(void* parameter) override;
    void Update() override;
    // Claims the coverpoint and runs for it; false (nothing claimed) for no such coverpoint or, when
    // asked to test it, a route the movement system rates poor.
    bool SwitchToMovingToCover(int32_t index, bool testRoute);

    int32_t GetState() const { return m_iState; }
    uint32_t GetEmplacementGuid() const { return m_uEmplacementGuid; }
    bool GetCameFromDefending() const { return m_bCameFromDefending; }
    float GetCoverTimer() const { return m_fCoverTimer; }

private:
    void Startup(void* parameter);
    void CleanUp();
    // Looks about the threat's direction and turns that way.
    void WatchThreat(float slice);
    // Cover from the threat within 10 m, or crouching where he stands.
    bool MoveToNearestCover();

    int32_t m_iState = STATE_NOT_STARTED;
    float m_fCoverTimer = 0.0f;
    bool m_bCameFromDefending = false;
    uint32_t m_uEmplacementGuid = 999;
};
