// The emplacement gunner defending: he walks to his preset gun, mans it and fires its weapon at the
// threat in bursts while the gun can bear on it, turning with it. A gun that is gone, taken by someone
// else or never there, and a threat that comes too close to the gun, send him to investigate instead.
#pragma once

#include "engine/core/Tavik_Vector_3.h"
#include "game/ai/KX_AI_Behaviour.h"
#include "game/ai/KX_AI_CodeWidgets.h"

class KX_AI_LongTermGoal;

class KX_AI_Behaviour_EM_Defend : public KX_AI_Behaviour {
public:
    enum State : int32_t {
        STATE_NONE = 0,
        STATE_WALKING_TO_GUN = 1,
        STATE_ON_GUN = 2,
    };
    static constexpr uint32_t kSpeechBurstDone = 5;
    static constexpr float kBurstDoneSpeechChance = 0.1f;

    // The parameter is the switch message that made the goal defend.
    KX_AI_Behaviour_EM_Defend(KX_AI_System* owner, void* parameter);
    ~KX_AI_Behaviour_EM_Defend() override;

    // Not finished any more, and started afresh from the new message.
    void Restart(void* parameter) override;
    void Update() override;
    void SwitchAllGuidKnowledge(uint32_t a, uint32_t b) override;

    int32_t GetState() const { return m_iState; }
    uint32_t GetEmplacementGuid() const { return m_uEmplacementGuid; }
    uint32_t GetThreatGuid() const { return m_uThreatGuid; }
    bool GetCanShoot() const { return m_bCanShoot; }

private:
    void Startup(void* parameter);
    // Asks the goal to investigate the threat (alert source 8) and finishes.
    void GiveUp();

    int32_t m_iState = STATE_NONE;
    KX_AI_LongTermGoal* m_pxGoal = nullptr;
    KX_AI_CodeWidgets::ShootingState m_eShootingState = KX_AI_CodeWidgets::SHOOTING_PAUSING;
    float m_fBurstTimer = 0.0f;
    float m_fMeleeTimer = 0.0f;
    bool m_bCanShoot = false;
    uint32_t m_uEmplacementGuid = 999;
    uint32_t m_uThreatGuid = 999;
    Tavik_Vector_3 m_xThreatPosition;
    float m_fThreatTimeStamp = 0.0f;
    bool m_bThreatVisible = false;
    float m_fVisibleTime = 0.0f;
};
