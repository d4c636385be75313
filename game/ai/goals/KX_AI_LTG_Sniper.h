// The sniper's long-term goal: a soldier that keeps its post. It guards (by patrol or area), grows
// suspicious of what it sees or feels (never of what it only hears) or of a threat its team posts, and
// defends from where it stands once it has its threat in sight long enough: it never investigates or
// closes in. The zovadaz-man shares this state table with a defence of its own.
#pragma once

#include "game/ai/goals/KX_AI_LTG_Soldier.h"

class KX_AI_LTG_Sniper : public KX_AI_LTG_Soldier {
public:
    explicit KX_AI_LTG_Sniper(KX_AI_System* owner);

    // Registers goal type 9 and the sniper's suspicious and defend behaviours.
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

protected:
    // A kind that fights from the same table with its own defending behaviour, watching for the end
    // of its state behaviours in the given slot.
    KX_AI_LTG_Sniper(KX_AI_System* owner, KX_AI_LTG_TYPE type, KX_AI_BEHAVIOUR_ID defend, KX_AI_Slot_Descriptor slot);
    void SwitchKeepingRequest(uint32_t state);

    KX_AI_BEHAVIOUR_ID m_eDefendBehaviour;
    KX_AI_Slot_Descriptor m_eWatchedSlot;
};
