// How a zovadaz-man fights: crouched where it stands, it fires a rocket burst at its threat whenever it
// sees it, 5 to 10 s apart (wide of a player it is told to miss). A threat within 15 m starts a 5 s
// countdown that nothing stops; then an effect, a 15 m explosion that spares only itself, and its own
// death. A lost threat is waited for (20 s near where it vanished, 1 s once it moved away) before it
// asks its goal for suspicious, unless it is injured or counting down. It saves nothing.
#pragma once

#include "engine/core/Tavik_Vector_3.h"
#include "game/ai/KX_AI_Behaviour.h"
#include "game/core/KX_DamageBlock.h"

class KX_AI_LongTermGoal;

class KX_AI_Behaviour_LZM_Defend : public KX_AI_Behaviour {
public:
    enum State : int32_t {
        STATE_NONE = 0,
        STATE_WAITING = 1,
        STATE_FIRING = 2,
        STATE_COUNTDOWN = 3,
        STATE_EXPLODED = 4,
        STATE_RESTART = 5,
    };
    static constexpr float kCountdown = 5.0f;
    static constexpr float kPauseBase = 5.0f;
    static constexpr float kPauseSpread = 5.0f;
    static constexpr float kMissBase = 7.5f;
    static constexpr float kMissSpread = 5.0f;
    static constexpr float kNearLostDistanceSq = 10.0f;
    static constexpr float kNearLostPatience = 20.0f;
    static constexpr float kMovedPatience = 1.0f;
    static constexpr float kExplosionRadius = 15.0f;
    static constexpr uint32_t kExplosionEffect = 0x526175CD;
    static constexpr uint32_t kExplosionWeapon = 82;
    static constexpr uint32_t kAnimAim = 54;
    static constexpr uint32_t kAnimCountdown = 56;
    static constexpr uint32_t kSpeechFiring = 5;
    static constexpr uint32_t kSpeechCountdown = 19;
    static const KX_DamageBlock s_xSuicideExplosionDamage;

    // The parameter is the switch message that put the goal into the defending state.
    KX_AI_Behaviour_LZM_Defend(KX_AI_System* owner, void* parameter);
    ~KX_AI_Behaviour_LZM_Defend() override;

    void Restart(void* parameter) override;
    void Update() override;
    void SwitchAllGuidKnowledge(uint32_t a, uint32_t b) override;

    int32_t GetState() const { return m_iState; }
    float GetTimer() const { return m_fTimer; }
    uint32_t GetThreatGuid() const { return m_uThreatGuid; }
    bool IsThreatVisible() const { return m_bThreatVisible; }
    float GetUnseenTime() const { return m_fUnseenTime; }

private:
    void UpdateEnemyData();
    void Suicide();

    int32_t m_iState = STATE_NONE;
    KX_AI_LongTermGoal* m_pxGoal = nullptr;
    float m_fTimer = 0.0f;
    uint32_t m_uThreatGuid = 999;
    Tavik_Vector_3 m_xThreatPosition;
    float m_fThreatTime = 0.0f;
    bool m_bThreatVisible = false;
    float m_fVisibleTime = 0.0f;
    float m_fUnseenTime = 0.0f;
    Tavik_Vector_3 m_xPositionWhenLost;
};
