// How an elite soldier fights. Each elite reserves one of the eight compass directions around its threat
// on the team's blackboard; its station lies at the mid range that way. While two or more elites of the
// team are about, each takes the nearest cover within 10 m and they move towards their stations in
// turns: the one with the farthest to go moves while another gives covering fire, the team's two single
// covering-fire entries keeping the roles apart. A lone elite fights where it stands, closes in on a far
// threat and backs away from a near one. Around this it stands and fights an enemy within 3 m, crouches
// under blind fire, throws grenades and mans gun emplacements; when the threat is dead, lost or unseen
// long enough it asks its goal to investigate and ends. It saves nothing.
#pragma once

#include "game/ai/KX_AI_Action.h"
#include "game/ai/goals/KX_AI_Behaviour_IM_CoverFighter.h"

class KX_AI_Behaviour_ET_AttackEnemies : public KX_AI_Behaviour_IM_CoverFighter {
public:
    enum State : int32_t {
        STATE_FINISHED = 0,
        STATE_OPENING = 1,
        STATE_HOLDING = 2,
        STATE_RUNNING_TO_COVER = 3,
        STATE_STEPPING_OUT = 4,
        STATE_COVERING_FROM_EMERGE = 5,
        STATE_WALKING_BACK = 6,
        STATE_COVERING_IN_PLACE = 7,
        STATE_MOVING_UNDER_COVER = 8,
        STATE_THROWING = 9,
        STATE_STAND_AND_FIGHT = 10,
        STATE_CLOSING_IN = 11,
        STATE_BACKING_AWAY = 12,
        STATE_CROUCHED_UNDER_FIRE = 13,
        STATE_WAITING_IN_COVER = 14,
        STATE_GOING_TO_EMPLACEMENT = 18,
        STATE_ON_EMPLACEMENT = 19,
    };

    static constexpr uint32_t kAnimAttackStart = 55;
    static constexpr uint32_t kAnimHolding = 58;
    static constexpr float kCoveringFireStep = 5.0f;
    // How far one move turns towards the compass direction: π/8.
    static constexpr float kTurnLimit = 0.39269908f;
    static constexpr float kFireSpell = 5.0f;
    static constexpr float kCoverRunFacingTime = 5.0f;
    static constexpr float kLostThreatDistanceSq = 100.0f;
    static constexpr float kGiveUpMovedOffTime = 1.0f;
    static constexpr float kLostCallTime = 5.0f;
    static constexpr float kGiveUpTime = 20.0f;
    static constexpr float kRerouteInterval = 1.0f;
    static constexpr float kBackOffCallInterval = 10.0f;
    static constexpr float kEmplacementNoShotLimit = 20.0f;
    static constexpr float kEmplacementTakenPause = 0.25f;

    static constexpr uint32_t kLineBackingAway = 2;
    static constexpr uint32_t kLineCoveringFire = 8;
    static constexpr uint32_t kLineMovingUp = 14;

    // The parameter is the switch message that put the goal into the attack state.
    KX_AI_Behaviour_ET_AttackEnemies(KX_AI_System* owner, void* parameter);
    ~KX_AI_Behaviour_ET_AttackEnemies() override;

    void Update() override;

    // While holding or throwing, how far the NPC stands from its station; 0 in every other state.
    float GetDesiredMoveDistance() const;
    // The distance the next covering-fire move targets from the threat, and where it goes, for an NPC at
    // that distance and direction from the threat (the direction a unit vector).
    static Tavik_Vector_3 CoveringFireMoveOffset(KX_AI_ThreatRange range, float midRange, float distance,
                                                 const Tavik_Vector_3& direction, const Tavik_Vector_3& compass);

    const Tavik_Vector_3& GetCompassVector() const { return m_xCompassVector; }
    const Tavik_Vector_3& GetLastSeenPosition() const { return m_xLastSeenPosition; }

    // For the tests and the benchmark: the state as a decision left it.
    void SetStateForTest(int32_t state, float stateTimer) {
        m_iState = state;
        m_fStateTimer = stateTimer;
    }

    bool UpdateEnemyData();
    void SwitchToMovingDuringCoveringFire(KX_AI_ThreatRange range, float distance, const Tavik_Vector_3& direction);
    void SwitchToProvidingCoveringFire();
    bool SwitchToMovingToCover(int32_t index, bool checkRoute);

private:
    bool IsSquad() const;
    void ReserveCompassPoint();
    void ReleaseAll();
    void BackToHolding(float pause);
    void GiveUp();
    void Overrides(Need need, bool blindFired);
    void StateStep(Need need, bool blindFired);
    void Decide();
    void Holding();
    void TeamLine(uint32_t line) const;
    bool ActionFinished(KX_AI_ACTION_ID id) const;

    Tavik_Vector_3 m_xCompassVector;
    float m_fRerouteTimer = 0.0f;
};
