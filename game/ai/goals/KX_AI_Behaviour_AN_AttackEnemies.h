// The heavy armoured suit's defending behaviour: it stands where it is, turns to the threat (its head
// when it can be found) and fires five-second bursts, or, at a threat beyond rocket range, a rocket
// every two seconds at a point scattered round it. A threat seen less than the memory time ago keeps it
// engaged; one lost altogether sends it back to suspicious, unless it is injured.
#pragma once

#include "engine/core/Tavik_Vector_3.h"
#include "game/ai/KX_AI_Behaviour.h"

class KX_AI_LongTermGoal;

class KX_AI_Behaviour_AN_AttackEnemies : public KX_AI_Behaviour {
public:
    enum FireState : int32_t {
        FIRE_NOT_STARTED = 0,
        FIRE_WAITING = 1,
        FIRE_BURST = 2,
        FIRE_ROCKETS = 3,
    };
    static constexpr float kStartPause = 1.0f;
    static constexpr float kMemoryTime = 2.5f;
    static constexpr float kRocketRangeEnterSq = 900.0f;
    static constexpr float kRocketRangeLeaveSq = 625.0f;
    static constexpr float kBurstTime = 5.0f;
    static constexpr float kRocketInterval = 2.0f;
    static constexpr uint32_t kAnimFar = 64;

    // The parameter is the switch message that made the goal defend.
    KX_AI_Behaviour_AN_AttackEnemies(KX_AI_System* owner, void* parameter);
    ~KX_AI_Behaviour_AN_AttackEnemies() override;

    void Update() override;
    void SwitchAllGuidKnowledge(uint32_t a, uint32_t b) override;

    int32_t GetFireState() const { return m_iFireState; }
    float GetPauseTimer() const { return m_fPauseTimer; }
    float GetFireTimer() const { return m_fFireTimer; }
    bool IsEngaged() const { return m_bEngaged; }
    bool IsFar() const { return m_bFar; }
    uint32_t GetThreatGuid() const { return m_uThreatGuid; }
    const Tavik_Vector_3& GetThreatPosition() const { return m_xThreatPosition; }

    // A point 1 to 5 m off the target on x and on z, each side drawn at random (z first).
    static Tavik_Vector_3 ScatterPoint(const Tavik_Vector_3& target);

private:
    void UpdateEnemyData();
    void FireRocket();

    int32_t m_iFireState = FIRE_NOT_STARTED;
    KX_AI_LongTermGoal* m_pxGoal = nullptr;
    float m_fPauseTimer = 0.0f;
    uint32_t m_uThreatGuid = 999;
    Tavik_Vector_3 m_xThreatPosition;
    float m_fThreatTimeStamp = 0.0f;
    bool m_bThreatVisible = false;
    float m_fVisibleTime = 0.0f;
    bool m_bEngaged = false;
    float m_fMemoryTimer = 0.0f;
    float m_fFireTimer = 0.0f;
    bool m_bFar = false;
};
