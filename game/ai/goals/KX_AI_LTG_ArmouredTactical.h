// The tactical armour suit's goal: a lighter suit that walks. Like the heavy suits it grows suspicious
// of whatever it notices, but it goes to investigate, and a threat it loses while defending it hunts
// down itself only when no infantry of its team is already on it. It has no fleeing state.
#pragma once

#include "game/ai/goals/KX_AI_LTG_ArmouredAttack.h"

class KX_AI_LTG_ArmouredTactical : public KX_AI_LTG_ArmouredAttack {
public:
    explicit KX_AI_LTG_ArmouredTactical(KX_AI_System* owner) : KX_AI_LTG_ArmouredAttack(owner, KX_AI_LTG_ARMOURED_TACTICAL) {}

    void HandleStateRequestMessage() override;
    void CheckForSuspiciousBehaviourChange(KX_AI_Team_Event event) override;
    void UpdateInvestigateState() override;
    void UpdateSuspiciousState() override;
    void UpdateDefendingState() override;
    void UpdateFleeingState() override {}
    void SwitchToState(KX_AI_TM_SwitchState* message) override;
    // Polls in the investigate state change nothing.
    virtual void CheckForInvestigatingBehaviourChange(KX_AI_Team_Event /*event*/) {}
    void CheckForInvestigateBehaviourChange(KX_AI_Team_Event event) override { CheckForInvestigatingBehaviourChange(event); }

private:
    // Nobody but the leader, among the infantry, is investigating or attacking the target.
    bool NobodyOnTarget(uint32_t target) const;
};
