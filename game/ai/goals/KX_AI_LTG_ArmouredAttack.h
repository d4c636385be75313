// The long-term goal of the heavy armoured walking suits (the attack suit, and the support suit that
// shares its every decision). A suit never investigates or attacks as infantry do: whatever it notices
// makes it suspicious, and only a behaviour that actually sees the threat asks for the defending state,
// in which it fights from where it stands. It never panics (no burning run, no air tank, no fear of
// grenades) but a scrambler grenade scrambles it.
#pragma once

#include "game/ai/goals/KX_AI_LTG_Soldier.h"

class KX_AI_LTG_ArmouredAttack : public KX_AI_LTG_Soldier {
public:
    explicit KX_AI_LTG_ArmouredAttack(KX_AI_System* owner) : KX_AI_LTG_ArmouredAttack(owner, KX_AI_LTG_ARMOURED_ATTACK) {}

    // Registers goal types 16, 17 and 6 and the armoured behaviours (19 to 24).
    static void RegisterClasses();

    bool IsAfraidOfGrenades() const override { return false; }
    bool HasAirTank() const override { return false; }
    bool RunsAboutWhenBurning() const override { return false; }

    // A fleeing or scrambled suit asks only to grow suspicious, whatever it was asked.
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
    KX_AI_LTG_ArmouredAttack(KX_AI_System* owner, KX_AI_LTG_TYPE type) : KX_AI_LTG_Soldier(owner, type) {}

    // The states both kinds of suit enter alike (guard, suspicious, scrambled, scripted); false when the
    // message asked for another.
    bool SwitchToCommonState(KX_AI_TM_SwitchState* message);
};
