// How an ordinary soldier fights: it keeps one threat and fires bursts at it within the team's shoot
// slots while it cycles through cover (run to a coverpoint, wait, step out to shoot or throw a grenade,
// step back, decide again). It backs off from an enemy that comes too close, stands and fights one that
// is very close, advances on one that is far, crouches under blind fire, dodges when it finds no cover
// and mans gun emplacements. When the threat is dead, gone or lost long enough it asks its goal to
// investigate and ends. It saves nothing: after a load the goal's state decides again.
#pragma once

#include "game/ai/goals/KX_AI_Behaviour_IM_CoverFighter.h"

class KX_AI_Behaviour_IM_AttackEnemies : public KX_AI_Behaviour_IM_CoverFighter {
public:
    enum State : int32_t {
        STATE_FINISHED = 0,
        STATE_DECIDING = 1,
        STATE_THROWING = 2,
        STATE_RUNNING_TO_COVER = 3,
        STATE_STAND_AND_FIGHT = 4,
        STATE_BACKING_AWAY = 5,
        STATE_ADVANCING = 6,
        STATE_CROUCHED_UNDER_FIRE = 7,
        STATE_IN_COVER = 8,
        STATE_STEPPING_OUT_TO_SHOOT = 9,
        STATE_STEPPING_OUT_TO_THROW = 10,
        STATE_RETURNING_TO_COVER = 12,
        STATE_SHOOTING_OUT = 13,
        STATE_THROWING_OUT = 14,
        STATE_DECIDING_AFTER_COVER = 16,
        STATE_DODGE_SIDEWAYS = 17,
        STATE_DODGE_FORWARDS = 18,
        STATE_DODGE_BACKWARDS = 19,
        STATE_GOING_TO_EMPLACEMENT = 20,
        STATE_ON_EMPLACEMENT = 21,
    };

    static constexpr uint32_t kAnimAttackStart = 55;
    static constexpr float kCoverRunFacingTime = 3.0f;
    static constexpr float kLostCallTime = 5.0f;
    static constexpr float kGiveUpAfterMovingOffTime = 10.0f;
    static constexpr float kGiveUpTime = 45.0f;
    static constexpr float kMovedOffDistanceSq = 100.0f;
    static constexpr float kRetreatCallInterval = 10.0f;
    static constexpr float kAdvanceProbe = 10.0f;
    static constexpr float kEmplacementNoShotLimit = 20.0f;

    // The parameter is the switch message that put the goal into the attack state.
    KX_AI_Behaviour_IM_AttackEnemies(KX_AI_System* owner, void* parameter);
    ~KX_AI_Behaviour_IM_AttackEnemies() override;

    void Update() override;

    // The dodge: 0 and 1 sideways, 2 towards the threat, 3 away; always sideways (away from the
    // attacking team-mates) when one of them is within 4 m.
    int32_t GetBestDodgeDirection() const;
    int32_t GetDodgeDirection() const { return m_iDodgeDirection; }

protected:
    // False when the behaviour gave up.
    bool EnemyData();
    void Overrides(Need need, bool blindFired);
    // Running to that coverpoint from now on (state 3, firing on the run); false when it cannot.
    bool SwitchToMovingToCover(int32_t index, bool checkRoute);
    bool CoverSearch();
    void Dodge();
    void GoBackToCover();
    void Decide();
    void DecideAfterCover(Need need, bool blindFired);
    void Advance();
    // False when the update ends in the step.
    bool StateStep(Need need, bool blindFired);

    float m_fRerouteTimer = 0.0f;
    int32_t m_iDodgeDirection = 0;
};
