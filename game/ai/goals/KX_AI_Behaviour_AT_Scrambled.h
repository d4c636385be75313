// An armoured suit caught by a scrambler grenade: it stands still, staggering, for at least its scramble
// time and while any gone-off scrambler grenade still reaches it, then recovers for two seconds and asks
// to investigate where the grenade's thrower was. A suit of character type 25 shows the local player a
// hint when it is scrambled.
#pragma once

#include "engine/core/Tavik_Vector_3.h"
#include "game/ai/KX_AI_Behaviour.h"

class KX_AI_LongTermGoal;

class KX_AI_Behaviour_AT_Scrambled : public KX_AI_Behaviour {
public:
    enum State : int32_t {
        STATE_NOT_STARTED = 0,
        STATE_SCRAMBLED = 1,
        STATE_RECOVERING = 2,
    };
    static constexpr int32_t kHintCharType = 25;
    static constexpr float kScrambleTimeHintType = 5.0f;
    static constexpr float kScrambleTime = 10.0f;
    static constexpr float kRecoveryTime = 2.0f;
    static constexpr int32_t kHint = 106;
    static constexpr uint32_t kAnimScrambled = 48;

    // The parameter is the switch message; its target names the scrambler grenade.
    KX_AI_Behaviour_AT_Scrambled(KX_AI_System* owner, void* parameter);
    ~KX_AI_Behaviour_AT_Scrambled() override;

    void Update() override;
    void SwitchAllGuidKnowledge(uint32_t a, uint32_t b) override;

    int32_t GetState() const { return m_iState; }
    float GetTimer() const { return m_fTimer; }
    uint32_t GetGrenadeGuid() const { return m_uGrenadeGuid; }
    uint32_t GetThrowerGuid() const { return m_uThrowerGuid; }
    const Tavik_Vector_3& GetThreatPosition() const { return m_xThreatPosition; }

private:
    int32_t m_iState = STATE_NOT_STARTED;
    float m_fTimer = 0.0f;
    KX_AI_LongTermGoal* m_pxGoal = nullptr;
    uint32_t m_uGrenadeGuid = 999;
    uint32_t m_uThrowerGuid = 999;
    Tavik_Vector_3 m_xThreatPosition;
};
