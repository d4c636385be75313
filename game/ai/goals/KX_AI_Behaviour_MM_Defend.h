// The mortar-man's defending behaviour: he walks to a firing position open towards the threat, crouches
// there and lobs mortar shells at it with a scatter (wide of it when he is told to miss), re-checking
// every five seconds that the position still faces the threat. A threat within 15 m (20 m when it is
// closing in) makes him fall back; within 10 m he hides where he is and fires bursts. An unseen threat
// is given up after 20 s, or 1 s once it has moved.
#pragma once

#include "engine/core/Tavik_Vector_3.h"
#include "game/ai/KX_AI_Behaviour.h"

class KX_AI_LongTermGoal;
class KX_ServerEntity_AI_Openpoint;

class KX_AI_Behaviour_MM_Defend : public KX_AI_Behaviour {
public:
    enum MoveState : int32_t {
        MOVE_NONE = 0,
        MOVE_TO_POSITION = 1,
        MOVE_IN_POSITION = 2,
        MOVE_FALLING_BACK = 3,
        MOVE_HIDING = 4,
    };
    enum FireState : int32_t {
        FIRE_SHELL = 1,
        FIRE_BURST = 2,
        FIRE_WAITING = 3,
    };
    static constexpr float kHideDistanceSq = 100.0f;
    static constexpr float kFallBackDistanceSq = 225.0f;
    static constexpr float kApproachDistanceSq = 400.0f;
    static constexpr float kApproachSpeedSq = 1.0f;
    static constexpr float kRecheckTime = 5.0f;
    static constexpr float kFirstShotDelay = 1.0f;
    static constexpr float kReloadPause = 3.0f;
    static constexpr float kHitScatterFactor = 0.1f;
    static constexpr float kHitScatterMax = 5.0f;
    static constexpr float kMissScatterMin = 5.0f;
    static constexpr float kLostWhenStayed = 20.0f;
    static constexpr float kLostWhenMoved = 1.0f;
    static constexpr float kShoutSpacing = 10.0f;
    static constexpr float kShoutAfter = 1.0f;
    static constexpr uint32_t kSpeechFallBackA = 2;
    static constexpr uint32_t kSpeechFallBackB = 4;
    static constexpr uint32_t kSpeechShell = 5;

    // The parameter is the switch message that made the goal defend.
    KX_AI_Behaviour_MM_Defend(KX_AI_System* owner, void* parameter);
    ~KX_AI_Behaviour_MM_Defend() override;

    // A new message: a new firing position, or crouching where he stands when none faces the threat.
    void Restart(void* parameter) override;
    void Update() override;
    void SwitchAllGuidKnowledge(uint32_t a, uint32_t b) override;

    int32_t GetMoveState() const { return m_iMoveState; }
    int32_t GetFireState() const { return m_iFireState; }
    float GetFireTimer() const { return m_fFireTimer; }
    bool IsInPosition() const { return m_bInPosition; }
    uint32_t GetOpenpointGuid() const { return m_uOpenpointGuid; }

    // Where a shell is aimed: the target moved by a drawn amount on z, then on x, each side at random;
    // within 0.1 of the distance (at most 5 m) on each axis, or 5 m to 5 m plus 0.1 of it to miss.
    static Tavik_Vector_3 ShellAimPoint(const Tavik_Vector_3& target, float distance, bool toMiss);

private:
    bool TakeThreat(void* parameter);
    KX_ServerEntity_AI_Openpoint* FindFiringPosition() const;
    void Claim(KX_ServerEntity_AI_Openpoint* openpoint);
    void Release();
    void WalkTo(KX_ServerEntity_AI_Openpoint* openpoint);
    void Settle(float fireDelay);
    void UpdateEnemyData();
    void MoveStep(float distanceSq, const Tavik_Vector_3& threatPoint, float slice);
    void FireStep(float distanceSq, float slice);

    int32_t m_iMoveState = MOVE_NONE;
    float m_fStateTimer = 0.0f;
    int32_t m_iFireState = FIRE_WAITING;
    float m_fFireTimer = 0.0f;
    bool m_bInPosition = false;
    KX_AI_LongTermGoal* m_pxGoal = nullptr;
    uint32_t m_uOpenpointGuid = 999;
    uint32_t m_uThreatGuid = 999;
    Tavik_Vector_3 m_xThreatPosition;
    float m_fThreatTimeStamp = 0.0f;
    bool m_bThreatVisible = false;
    float m_fVisibleTime = 0.0f;
    float m_fUnseenTimer = 0.0f;
    Tavik_Vector_3 m_xLastSeenPosition;
    float m_fLastShoutTime = -1.0e30f;
};
