// How an EMP soldier defends: it takes cover near its threat and, from the cover, from a spot it steps
// out to, or where it stands when no cover is to be had, charges and discharges its pulse, which
// disables a player's bio-chips wherever the player is. A threat in sight within 15 m is rushed and
// zapped at close range; when it gets away the soldier backs off and charges again. It gives up, asking
// its goal for suspicious, only when the threat is unseen and gone or dead. It saves nothing.
#pragma once

#include "engine/core/Tavik_Vector_3.h"
#include "game/ai/KX_AI_Behaviour.h"

class KX_AI_LongTermGoal;
class KX_ServerEntity_Actor;

class KX_AI_Behaviour_EMP_Defend : public KX_AI_Behaviour {
public:
    enum State : int32_t {
        STATE_NONE = 0,
        STATE_GOING_TO_COVER = 1,
        STATE_IN_COVER = 2,
        STATE_STEPPING_OUT = 3,
        STATE_STEPPING_BACK = 4,
        STATE_DISCHARGING = 5,
        STATE_IN_THE_OPEN = 6,
        STATE_RUSHING = 7,
        STATE_ZAPPING = 8,
        STATE_BACKING_OFF = 9,
    };

    static constexpr float kRushDistanceSq = 225.0f;
    static constexpr float kZapDistanceSq = 56.25f;
    static constexpr float kZapEscapeDistanceSq = 156.25f;
    static constexpr float kBackOffEndDistanceSq = 400.0f;
    static constexpr float kBackOffRange = 25.0f;
    static constexpr float kRetargetInterval = 1.0f;
    static constexpr float kRushLimit = 5.0f;
    static constexpr float kChipTime = 6.75f;
    static constexpr float kDischargeTime = 9.9f;
    static constexpr float kCooldownBase = 8.5f;
    static constexpr float kCooldownSpread = 4.5f;
    static constexpr float kZapInterval = 5.0f;
    static constexpr float kZapHitTime = 4.5f;
    static constexpr float kZapDamage = 20.0f;
    static constexpr uint32_t kSpeechEngage = 5;
    static constexpr uint32_t kAnimDischarge = 37;
    static constexpr uint32_t kAnimZap = 42;
    static constexpr uint16_t kMessageZap = 0x8065;
    static constexpr uint16_t kMessageFlash = 0x8097;

    // The parameter is the switch message that put the goal into the defending state.
    KX_AI_Behaviour_EMP_Defend(KX_AI_System* owner, void* parameter);
    ~KX_AI_Behaviour_EMP_Defend() override;

    void Restart(void* parameter) override;
    void Update() override;
    void SwitchAllGuidKnowledge(uint32_t a, uint32_t b) override;
    void UpdateEnemyData();

    int32_t GetState() const { return m_iState; }
    float GetStateTimer() const { return m_fStateTimer; }
    float GetCooldown() const { return m_fCooldown; }
    int32_t GetClaimedCoverpoint() const { return m_iCoverpointIndex; }
    uint32_t GetThreatGuid() const { return m_uThreatGuid; }
    bool IsThreatVisible() const { return m_bThreatVisible; }
    const Tavik_Vector_3& GetMoveTarget() const { return m_xMoveTarget; }

private:
    void Engage();
    // Claims the nearest cover from the threat and runs to it; false (nothing claimed) without one or
    // when the route there is too exposed.
    bool SeekCover();
    void ReleaseCoverpoint();
    void StartDischarge();
    void Rush(const Tavik_Vector_3& target);
    void BackOff(const Tavik_Vector_3& target);
    void EndDischarge();
    void Zap(KX_ServerEntity_Actor* victim);
    // The step towards the move target; true when it has stopped or arrived.
    bool StepToMoveTarget();
    float Slice() const;

    int32_t m_iState = STATE_NONE;
    KX_AI_LongTermGoal* m_pxGoal = nullptr;
    float m_fStateTimer = 0.0f;
    float m_fRetargetTimer = 0.0f;
    float m_fCooldown = 0.0f;
    int32_t m_iCoverpointIndex = -1;
    Tavik_Vector_3 m_xMoveTarget;
    uint32_t m_uThreatGuid = 999;
    Tavik_Vector_3 m_xThreatPosition;
    float m_fThreatTime = 0.0f;
    bool m_bThreatVisible = false;
    float m_fVisibleTime = 0.0f;
};
