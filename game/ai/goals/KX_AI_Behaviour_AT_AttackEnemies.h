// The tactical armour suit's defending behaviour: it tracks the threat and fires bursts at it, closes in
// on a threat beyond its far range that it no longer remembers seeing, and strikes in melee when the
// threat comes within 4 m. Out of sight, a threat that stayed put is given up after 5 s, one that moved
// after 1 s: the suit then asks to investigate.
#pragma once

#include "engine/core/Tavik_Vector_3.h"
#include "game/ai/KX_AI_Behaviour.h"

class KX_AI_LongTermGoal;

class KX_AI_Behaviour_AT_AttackEnemies : public KX_AI_Behaviour {
public:
    enum MoveState : int32_t {
        MOVE_TRACKING = 1,
        MOVE_CLOSING_IN = 2,
        MOVE_CLOSE_QUARTERS = 3,
    };
    enum FireState : int32_t {
        FIRE_PAUSING = 0,
        FIRE_BURST = 1,
    };
    static constexpr float kMemoryTime = 4.0f;
    static constexpr float kCloseQuartersSq = 16.0f;
    static constexpr float kLeaveCloseQuartersSq = 25.0f;
    static constexpr float kMidRangeTolerance = 2.5f;
    static constexpr float kMoveRefresh = 1.0f;
    static constexpr float kEngagedTurnFactor = 1.5f;
    static constexpr float kLostWhenStayed = 5.0f;
    static constexpr float kLostWhenMoved = 1.0f;
    static constexpr uint32_t kAnimEngaged = 55;

    // The parameter is the switch message that made the goal defend.
    KX_AI_Behaviour_AT_AttackEnemies(KX_AI_System* owner, void* parameter);
    ~KX_AI_Behaviour_AT_AttackEnemies() override;

    void Update() override;
    void SwitchAllGuidKnowledge(uint32_t a, uint32_t b) override;

    int32_t GetMoveState() const { return m_iMoveState; }
    int32_t GetFireState() const { return m_iFireState; }
    bool IsEngaged() const { return m_bEngaged; }
    float GetUnseenTimer() const { return m_fUnseenTimer; }
    float GetMemoryTimer() const { return m_fMemoryTimer; }

private:
    void UpdateEnemyData();
    // Turns to the head, or the threat point; true when facing it.
    bool FaceThreat(const Tavik_Vector_3& threatPoint, const Tavik_Vector_3* head);
    void UpdateFiring(bool meleeAllowed, float slice);

    int32_t m_iMoveState = MOVE_TRACKING;
    int32_t m_iFireState = FIRE_PAUSING;
    KX_AI_LongTermGoal* m_pxGoal = nullptr;
    bool m_bEngaged = false;
    float m_fBurstPause = 0.0f;
    float m_fMeleePause = 0.0f;
    float m_fMoveRefresh = 0.0f;
    uint32_t m_uThreatGuid = 999;
    Tavik_Vector_3 m_xThreatPosition;
    float m_fThreatTimeStamp = 0.0f;
    bool m_bThreatVisible = false;
    float m_fVisibleTime = 0.0f;
    float m_fUnseenTimer = 0.0f;
    Tavik_Vector_3 m_xLastSeenPosition;
    float m_fMemoryTimer = 0.0f;
};
