// The mortar-man's long-term goal: a soldier who shells threats from a distance. Like the armoured
// suits he grows suspicious of what a guard notices (a sighting or a hit; sounds leave him be) and
// defends from a firing position once he has seen the threat. He keeps the level's preset firing
// position (an openpoint GUID, 999 for none) with his save data.
#pragma once

#include "game/ai/goals/KX_AI_LTG_Soldier.h"

class KX_AI_LTG_Mortarman : public KX_AI_LTG_Soldier {
public:
    static constexpr uint32_t kMortarChunkVersion = 1;

    explicit KX_AI_LTG_Mortarman(KX_AI_System* owner) : KX_AI_LTG_Soldier(owner, KX_AI_LTG_MORTARMAN) {}

    // Registers goal type 15 and the defend behaviour (35).
    static void RegisterClasses();

    bool IsAfraidOfGrenades() const override { return false; }
    bool HasAirTank() const override { return false; }
    bool RunsAboutWhenBurning() const override { return false; }

    // Fleeing, scrambled and attacking mortar-men, and any asked to investigate, grow suspicious.
    void HandleStateRequestMessage() override;
    void CheckForBehaviourChange(KX_AI_TM_BehaviourPollRequest* poll) override;
    void CheckForGuardBehaviourChange(KX_AI_Team_Event event) override { SuspectTeamThreat(event); }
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

    // Version 0 holds the word alone; version 1 and any later one the soldier's block, then the word
    // (a later version is read for the fields this one knows).
    bool InitialiseFromChunkBuffer(Tavik_DataReader& reader) override;
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    uint32_t GetChunkBufferSize() override { return KX_AI_LTG_Soldier::kChunkBytes + 8; }

    uint32_t GetOpenpointGuid() const { return m_uOpenpointGuid; }
    void SetOpenpointGuid(uint32_t guid) { m_uOpenpointGuid = guid; }

private:
    uint32_t m_uOpenpointGuid = 999;
};
