// The infantryman that knows roughly where a threat is but holds back: it gets into cover from it (or
// crouches where it stands), watches its direction, now and then stands up or steps out to look, and
// asks its goal for the defending state once it has seen the threat long enough.
#pragma once

#include "engine/core/Tavik_Vector_3.h"
#include "game/ai/KX_AI_Behaviour.h"

class KX_AI_LongTermGoal;

class KX_AI_Behaviour_IM_Suspicious : public KX_AI_Behaviour {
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
    void SwitchAllGuidKnowledge(uint32_t a, uint32_t b) override;

    int32_t GetState() const { return m_iState; }
    uint32_t GetThreatGuid() const { return m_uThreatGuid; }
    int32_t GetCoverpointIndex() const { return m_iCoverpointIndex; }

protected:
    void Startup(void* parameter);
    void CleanUp();
    void ReleaseCoverpoint();
    bool SwitchToMovingToCover(int32_t index, bool checkRoute);
    void Look();
    void AimAtThreat();
    void AskToDefend();
    // One step to the move target; true on arrival.
    bool Walk();

    int32_t m_iState = STATE_NOT_STARTED;
    float m_fStateTimer = 0.0f;
    KX_AI_LongTermGoal* m_pxGoal = nullptr;
    bool m_bCameFromAttack = false;
    float m_fLookTimer = 0.0f;
    uint32_t m_uThreatGuid = 999;
    Tavik_Vector_3 m_xThreatPosition;
    float m_fThreatTimeStamp = 0.0f;
    bool m_bThreatVisible = false;
    float m_fVisibleTime = 0.0f;
    float m_fShoutPause = 0.0f;
    int32_t m_iCoverpointIndex = -1;
    Tavik_Vector_3 m_xMoveTarget;
    bool m_bExposed = false;
    Tavik_Vector_3 m_xThreatDirection;
    Tavik_Vector_3 m_xLookDirection;
};
