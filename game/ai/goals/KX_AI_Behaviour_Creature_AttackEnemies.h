// How a creature fights: with the soldiers' cover, emerge and strafing tactics but no gun. It pounces on
// a target that comes within about 3 m (once every 5 s, hurting it only in the pounce's first 0.7 s),
// bites one that stands still within about 1.2 m, and when injured retreats into cover and heals there
// after 15 s. It gives up a lost target after 1 s, or 20 s when the target stays near where it was last
// seen; an injured creature never gives up. It saves nothing.
#pragma once

#include "engine/core/Tavik_Vector_3.h"
#include "game/ai/KX_AI_Behaviour.h"

class KX_AI_LongTermGoal;

class KX_AI_Behaviour_Creature_AttackEnemies : public KX_AI_Behaviour {
public:
    enum State : int32_t {
        STATE_FINISHED = 0,
        STATE_DECIDING = 1,
        STATE_RUNNING_TO_COVER = 2,
        STATE_MELEE = 3,
        STATE_BACKING_AWAY = 4,
        STATE_ADVANCING = 5,
        STATE_CROUCHED_IN_OPEN = 6,
        STATE_IN_COVER = 7,
        STATE_STEPPING_OUT = 8,
        STATE_RETURNING_TO_COVER = 9,
        STATE_EXPOSED = 10,
        STATE_DECIDING_AFTER_EXPOSURE = 11,
        STATE_STRAFING = 12,
        STATE_RUSHING = 13,
        STATE_BACKING_OFF = 14,
        STATE_INJURED_TO_COVER = 15,
        STATE_INJURED_HEALING = 16,
    };

    static constexpr float kLostNearDistanceSq = 10.0f;
    static constexpr float kLongUnseenLimit = 20.0f;
    static constexpr float kShortUnseenLimit = 1.0f;
    static constexpr float kMovingSpeedSq = 1.0f;
    static constexpr float kPounceDistanceSq = 10.0f;
    static constexpr float kPounceHitDistanceSq = 3.0f;
    static constexpr float kPounceInterval = 5.0f;
    // The pounce hurts only while its timer stays above this: its first 0.7 s.
    static constexpr float kPounceHitWindowEnd = 4.3f;
    static constexpr float kPounceDamage = 10.0f;
    static constexpr float kBiteDistanceSq = 1.5f;
    static constexpr float kBiteDamage = 8.0f;
    static constexpr float kSmallBiteDamage = 3.0f;
    static constexpr int32_t kSmallBiterCharType = 20;
    static constexpr uint32_t kCreatureWeapon = 79;
    static constexpr uint32_t kAnimPounce = 1;

    // The parameter is the switch message that put the goal into the attack state.
    KX_AI_Behaviour_Creature_AttackEnemies(KX_AI_System* owner, void* parameter);
    ~KX_AI_Behaviour_Creature_AttackEnemies() override;

    void Restart(void* parameter) override;
    void Update() override;
    void SwitchAllGuidKnowledge(uint32_t a, uint32_t b) override;

    int32_t GetState() const { return m_iState; }
    float GetStateTimer() const { return m_fStateTimer; }
    float GetPounceTimer() const { return m_fPounceTimer; }
    float GetMeleePauseTimer() const { return m_fMeleePauseTimer; }
    float GetUnseenTime() const { return m_fUnseenTime; }
    bool GetStrafeSide() const { return m_bStrafeSide; }
    int32_t GetCoverpointIndex() const { return m_iCoverpointIndex; }
    uint32_t GetThreatGuid() const { return m_uThreatGuid; }
    const Tavik_Vector_3& GetThreatPosition() const { return m_xThreatPosition; }
    bool IsThreatVisible() const { return m_bThreatVisible; }

private:
    enum Need : int32_t { NEED_HOLD, NEED_MELEE, NEED_BACK_OFF, NEED_ADVANCE };

    bool TakeThreatDetails(void* parameter);
    // False when the lost target has been given up (the behaviour then finishes unless injured).
    bool EnemyData();
    void ReleaseCover();
    // Claims an existing coverpoint and runs to it; false, with nothing claimed, when it does not exist
    // or the route there is too exposed.
    bool SwitchToMovingToCover(int32_t index, bool checkRoute);
    // Cover from a point between the threat and the creature at the tactical mid range.
    bool ProbeCover(const Tavik_Vector_3& away);
    // True when the step towards the move target has stopped or arrived.
    bool StepToMoveTarget();
    void Pounce(const Tavik_Vector_3& away, float aimDistanceSq);
    void Bite(bool inBiteRange);
    float Slice() const;
    float Draw() const;

    int32_t m_iState = STATE_FINISHED;
    KX_AI_LongTermGoal* m_pxGoal = nullptr;
    float m_fStateTimer = 0.0f;
    float m_fMeleePauseTimer = 0.0f;
    float m_fRetargetTimer = 0.0f;
    float m_fPounceTimer = 0.0f;
    bool m_bStrafeSide = false;
    uint32_t m_uThreatGuid = 999;
    Tavik_Vector_3 m_xThreatPosition;
    float m_fThreatTime = 0.0f;
    bool m_bThreatVisible = false;
    float m_fVisibleTime = 0.0f;
    float m_fUnseenTime = 0.0f;
    Tavik_Vector_3 m_xLastSeenPosition;
    int32_t m_iCoverpointIndex = -1;
    Tavik_Vector_3 m_xMoveTarget;
    bool m_bExposed = false;
    bool m_bPounceHit = false;
};
