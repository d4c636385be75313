// The infantryman holding its ground: the attack behaviour's cover cycle without the pursuit. It fights
// from cover, steps out to shoot or throw, backs away from an enemy that comes too close, hides under
// blind fire and mans gun emplacements at any range, but never advances or dodges. When the threat is
// dead, gone or lost it asks its goal for the suspicious state.
#pragma once

#include "game/ai/goals/KX_AI_Behaviour_IM_CoverFighter.h"

class KX_AI_Behaviour_IM_Defend : public KX_AI_Behaviour_IM_CoverFighter {
public:
    enum State : int32_t {
        STATE_FINISHED = 0,
        STATE_DECIDING = 1,
        STATE_THROWING = 2,
        STATE_BACKING_AWAY = 3,
        STATE_STAND_AND_FIGHT = 4,
        STATE_CROUCHED_UNDER_FIRE = 5,
        STATE_IN_COVER = 6,
        STATE_SHOOTING_OUT = 7,
        STATE_THROWING_OUT = 8,
        STATE_DECIDING_AFTER_COVER = 10,
        STATE_RUNNING_TO_COVER = 11,
        STATE_RETURNING_TO_COVER = 12,
        STATE_STEPPING_OUT_TO_SHOOT = 13,
        STATE_STEPPING_OUT_TO_THROW = 14,
        STATE_GOING_TO_EMPLACEMENT = 16,
        STATE_ON_EMPLACEMENT = 17,
    };

    static constexpr float kInCoverTime = 4.0f;
    static constexpr float kEmergedTime = 5.0f;
    static constexpr float kLostDistanceSq = 25.0f;
    static constexpr float kShortUnseenLimit = 1.0f;
    static constexpr float kLongUnseenLimit = 20.0f;
    static constexpr float kNoCoverPause = 5.0f;
    static constexpr float kNoShotStep = 0.5f;
    static constexpr float kNoShotLimit = 4.0f;
    static constexpr float kRetreatCallInterval = 10.0f;

    KX_AI_Behaviour_IM_Defend(KX_AI_System* owner, void* parameter);
    ~KX_AI_Behaviour_IM_Defend() override;

    void Update() override;
    float GetNoShotCount() const { return m_fNoShotCount; }

protected:
    bool EnemyData();
    bool SwitchToMovingToCover(int32_t index, bool checkRoute);
    void GoBackToCover();
    void EnterCover();
    void LeaveEmplacement();
    void StateStep(bool fight, bool blindFired);

    float m_fNoShotCount = 0.0f;
};
