// How a sniper fights: crouched at its post it turns to the threat's head, and when the threat is in
// sight it marks its aim point with a visible beam (shown on its client half) and fires one burst at
// that marked point a moment later, whether or not the target has moved; then it waits 4 to 7 s. A
// threat lost near where it vanished is waited for 20 s, one that moved away 1 s, after which the sniper
// asks its goal for suspicious, unless it is injured. It saves nothing.
#pragma once

#include "engine/core/Tavik_Vector_3.h"
#include "game/ai/KX_AI_Behaviour.h"

class KX_AI_LongTermGoal;

class KX_AI_Behaviour_S_Defend : public KX_AI_Behaviour {
public:
    enum State : int32_t {
        STATE_NONE = 0,
        STATE_WAITING = 1,
        STATE_AIMING = 2,
    };
    static constexpr float kFirstWait = 1.0f;
    static constexpr float kPauseBase = 4.0f;
    static constexpr float kPauseSpread = 3.0f;
    static constexpr float kAimRaise = 1.5f;
    static constexpr float kNearLostDistanceSq = 10.0f;
    static constexpr float kNearLostPatience = 20.0f;
    static constexpr float kMovedPatience = 1.0f;
    static constexpr uint32_t kAnimAim = 54;
    static constexpr uint32_t kAnimAimPose = 55;

    // The parameter is the switch message that put the goal into the defending state.
    KX_AI_Behaviour_S_Defend(KX_AI_System* owner, void* parameter);
    ~KX_AI_Behaviour_S_Defend() override;

    // A new threat is marked at once.
    void Restart(void* parameter) override;
    void Update() override;
    void SwitchAllGuidKnowledge(uint32_t a, uint32_t b) override;

    // How long the beam shows before the shot: one over the sniper beam's fade rate.
    static float AimTime();

    int32_t GetState() const { return m_iState; }
    float GetTimer() const { return m_fTimer; }
    uint32_t GetThreatGuid() const { return m_uThreatGuid; }
    bool IsThreatVisible() const { return m_bThreatVisible; }
    const Tavik_Vector_3& GetAimPoint() const { return m_xAimPoint; }
    float GetLostTimer() const { return m_fLostTimer; }

private:
    void UpdateEnemyData();
    // Takes the aim point on the threat and shows it to the clients.
    void MarkAimPoint();

    int32_t m_iState = STATE_NONE;
    KX_AI_LongTermGoal* m_pxGoal = nullptr;
    float m_fTimer = 0.0f;
    uint32_t m_uThreatGuid = 999;
    Tavik_Vector_3 m_xThreatPosition;
    float m_fThreatTime = 0.0f;
    bool m_bThreatVisible = false;
    float m_fVisibleTime = 0.0f;
    float m_fLostTimer = 0.0f;
    Tavik_Vector_3 m_xLastSeenPosition;
    Tavik_Vector_3 m_xAimPoint;
};
