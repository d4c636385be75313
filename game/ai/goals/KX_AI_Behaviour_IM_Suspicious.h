// The infantryman that knows roughly where a threat is but holds back: it gets into cover from it (or
// crouches where it stands), watches its direction, now and then stands up or steps out to look, and
// asks its goal for the defending state once it has seen the threat long enough.
#pragma once

#include "game/ai/goals/KX_AI_Behaviour_CoverWatch.h"

class KX_AI_Behaviour_IM_Suspicious : public KX_AI_Behaviour_CoverWatch {
public:
    enum State : int32_t {
        STATE_NOT_STARTED = 0,
        STATE_RUNNING_TO_COVER = 1,
        STATE_CROUCHED_IN_COVER = 2,
        STATE_STANDING = 3,
        STATE_STEPPING_OUT = 4,
        STATE_STEPPING_BACK = 5,
        STATE_CROUCHED_IN_OPEN = 6,
    };
    static constexpr float kWatchTime = 5.0f;
    static constexpr uint32_t kLineShout = 3;
    static constexpr uint32_t kLineSeen = 5;
    static constexpr uint32_t kLineTargetCall = 32;

    KX_AI_Behaviour_IM_Suspicious(KX_AI_System* owner, void* parameter);
    ~KX_AI_Behaviour_IM_Suspicious() override;

    void Restart(void* parameter) override;
    void Update() override;

    int32_t GetState() const { return m_iState; }

protected:
    void Startup(void* parameter);
    void CleanUp();
    bool SwitchToMovingToCover(int32_t index, bool checkRoute);
    // One step to the move target; true on arrival.
    bool Walk();

    int32_t m_iState = STATE_NOT_STARTED;
    float m_fStateTimer = 0.0f;
    bool m_bCameFromAttack = false;
};
