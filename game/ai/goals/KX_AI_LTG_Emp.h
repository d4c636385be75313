// The EMP soldier's long-term goal: a soldier that fights with an electromagnetic pulse instead of a
// gun. It never investigates or attacks: it guards, grows suspicious of what it hears, feels or is told
// by its team, and defends (charging and discharging its pulse from cover) when it sees an enemy.
#pragma once

#include "game/ai/goals/KX_AI_LTG_Soldier.h"

class KX_AI_LTG_Emp : public KX_AI_LTG_Soldier {
public:
    // Save block: version word, the soldier's block, then the three floats.
    static constexpr uint32_t kEmpChunkVersion = 1;
    static constexpr float kFirstFloat = 0.33f;
    static constexpr float kSecondFloat = 0.33f;
    static constexpr float kThirdFloat = 0.34f;

    explicit KX_AI_LTG_Emp(KX_AI_System* owner);

    // Registers goal type 11 and the defend behaviour.
    static void RegisterClasses();

    void HandleStateRequestMessage() override;
    void CheckForBehaviourChange(KX_AI_TM_BehaviourPollRequest* poll) override;
    void CheckForGuardBehaviourChange(KX_AI_Team_Event event) override;
    void CheckForSuspiciousBehaviourChange(KX_AI_Team_Event event) override;
    void UpdateGuardState() override;
    void UpdateInvestigateState() override {}
    void UpdateAttackState() override {}
    void UpdateSuspiciousState() override;
    void UpdateDefendingState() override;
    void UpdateFleeingState() override;
    void UpdateScrambledState() override;
    void UpdateLeakingState() override {}
    void UpdateStickyState() override {}
    void UpdateScriptedState() override {}
    void SwitchToState(KX_AI_TM_SwitchState* message) override;

    // Version 1 (the soldier's block and the floats) and version 0 (the floats alone) are read; a later
    // version is read for what version 1 holds.
    bool InitialiseFromChunkBuffer(Tavik_DataReader& reader) override;
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    uint32_t GetChunkBufferSize() override { return KX_AI_LTG_Soldier::kChunkBytes + 16; }

    float GetFloat(int index) const { return m_afFloats[index]; }

private:
    float m_afFloats[3] = {kFirstFloat, kSecondFloat, kThirdFloat};
};
