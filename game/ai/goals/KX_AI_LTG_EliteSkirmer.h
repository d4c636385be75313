// The long-term goal of the elite soldiers. They guard, look into alerts and stand down as infantrymen
// do, but fight with the elite attack behaviour, whose moves under covering fire the team coordinates:
// the goal tells the team how far that behaviour still wants to go. An elite says what it saw before
// going to look, and has no leader handling of its own.
#pragma once

#include "game/ai/goals/KX_AI_LTG_Infantryman.h"

class KX_AI_LTG_EliteSkirmer : public KX_AI_LTG_Infantryman {
public:
    explicit KX_AI_LTG_EliteSkirmer(KX_AI_System* owner);

    // Registers goal type 13 and the elite attack behaviour.
    static void RegisterClasses();

    // How far the attack behaviour still wants to move; 0 outside the attack state.
    float GetDesiredMoveDistance() const;

    void CheckForBehaviourChange(KX_AI_TM_BehaviourPollRequest* poll) override;
    void CheckForGuardBehaviourChange(KX_AI_Team_Event event) override;
    void CheckForSuspiciousBehaviourChange(KX_AI_Team_Event event) override;

protected:
    KX_AI_BEHAVIOUR_ID AttackBehaviourId() const override { return KX_AI_BEHAVIOUR_ET_ATTACK_ENEMIES; }
    void AnnounceAttack(const KX_AI_TM_SwitchState& /*message*/) override {}
    void AnnounceInvestigate(const KX_AI_TM_SwitchState& message) override;
    bool TellsTeamWhileScripted() const override { return true; }
    void TellTeamOfScripting(const KX_AI_TM_SwitchState& message) override;
    void StandDown() override;
};
