// How a shotgun-man fights: instead of working through cover it sprints at its target firing as it
// runs, holds once it is close (or has the target in sight within 5 m), clubs it in melee reach and
// charges again when the target gets away. It gives up, asking its goal to investigate, when the target
// is gone, dead or unseen for more than 5 s. It saves nothing.
#pragma once

#include "engine/core/Tavik_Vector_3.h"
#include "game/ai/KX_AI_Behaviour.h"

class KX_AI_LongTermGoal;

class KX_AI_Behaviour_SGM_AttackEnemies : public KX_AI_Behaviour {
public:
    enum State : int32_t { STATE_FINISHED = 0, STATE_CHARGING = 1, STATE_HOLDING = 2, STATE_MELEE = 3 };
    enum Shooting : int32_t { SHOOTING_NOT_STARTED = 0, SHOOTING_PAUSING = 1, SHOOTING_BURST = 2 };

    static constexpr float kChargeDistanceSq = 25.0f;
    static constexpr float kRechargeDistanceSq = 100.0f;
    static constexpr float kRerouteInterval = 1.0f;
    static constexpr float kFirstBurstPause = 0.5f;
    static constexpr float kUnseenLimit = 5.0f;
    static constexpr uint32_t kFirstChargeShout = 1610;
    static constexpr uint32_t kNumChargeShouts = 4;
    static constexpr uint32_t kAnimAttackStart = 55;
    static constexpr uint32_t kLineAfterBurst = 5;

    // The parameter is the switch message that put the goal into the attack state.
    KX_AI_Behaviour_SGM_AttackEnemies(KX_AI_System* owner, void* parameter);
    ~KX_AI_Behaviour_SGM_AttackEnemies() override;

    void Update() override;
    void SwitchAllGuidKnowledge(uint32_t a, uint32_t b) override;

    int32_t GetState() const { return m_iState; }
    int32_t GetShootingState() const { return m_iShootingState; }
    bool GetCharging() const { return m_bCharging; }
    float GetRerouteTimer() const { return m_fRerouteTimer; }
    float GetUnseenTime() const { return m_fUnseenTime; }
    uint32_t GetThreatGuid() const { return m_uThreatGuid; }

private:
    // False when the behaviour gave up.
    bool EnemyData();
    void GiveUp();
    void Charge();
    void ShootingStep(bool inMelee);

    int32_t m_iState = STATE_FINISHED;
    int32_t m_iShootingState = SHOOTING_NOT_STARTED;
    KX_AI_LongTermGoal* m_pxGoal = nullptr;
    bool m_bCharging = false;
    float m_fBurstPauseTimer = 0.0f;
    float m_fMeleePauseTimer = 0.0f;
    float m_fRerouteTimer = 0.0f;
    uint32_t m_uThreatGuid = 999;
    Tavik_Vector_3 m_xThreatPosition;
    float m_fThreatTimeStamp = 0.0f;
    bool m_bThreatVisible = false;
    float m_fVisibleTime = 0.0f;
    float m_fUnseenTime = 0.0f;
};
