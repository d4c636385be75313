// How a Duzarer attacks: it chases its threat, holds when close, and bites hard (30 damage, 0.35 s after
// the bite's animation starts) while within 3 m. It gives up when the threat is dead, gone or unseen for
// more than 5 s. It takes its threat from its best knowledge and saves nothing.
#pragma once

#include "engine/core/Tavik_Vector_3.h"
#include "game/ai/KX_AI_Behaviour.h"

class KX_AI_Behaviour_Duzarer_AttackEnemies : public KX_AI_Behaviour {
public:
    enum State : int32_t { STATE_HOLDING = 0, STATE_CHASING = 1, STATE_MELEE = 2 };
    static constexpr float kRechaseInterval = 0.5f;
    static constexpr float kCloseEnoughSq = 4.0f;
    static constexpr float kHoldRangeSq = 9.0f;
    static constexpr float kUnseenLimit = 5.0f;
    static constexpr float kHitDelay = 0.35f;
    static constexpr float kBiteDamage = 30.0f;
    static constexpr uint32_t kBiteWeapon = 79;
    static constexpr uint32_t kAnimBite = 42;

    KX_AI_Behaviour_Duzarer_AttackEnemies(KX_AI_System* owner, void* parameter);
    ~KX_AI_Behaviour_Duzarer_AttackEnemies() override;

    void Update() override;
    void SwitchAllGuidKnowledge(uint32_t a, uint32_t b) override;

    int32_t GetState() const { return m_iState; }
    float GetHitDelay() const { return m_fHitDelay; }
    uint32_t GetThreatGuid() const { return m_uThreatGuid; }

private:
    // False when the threat has been given up.
    bool EnemyData();
    void Chase();

    int32_t m_iState = STATE_CHASING;
    float m_fRechaseTimer = 0.0f;
    float m_fMeleeTimer = 0.0f;
    float m_fHitDelay = 0.0f;
    uint32_t m_uThreatGuid = 999;
    Tavik_Vector_3 m_xThreatPosition;
    Tavik_Vector_3 m_xLastSeenPosition;
    float m_fThreatTime = 0.0f;
    float m_fVisibleTime = 0.0f;
    float m_fUnseenTime = 0.0f;
    bool m_bThreatVisible = false;
};
