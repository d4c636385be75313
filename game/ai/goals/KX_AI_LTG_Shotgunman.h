// The shotgun-man's long-term goal: the infantryman's, except that it fights by charging its target
// (its own attack behaviour), says nothing as it goes in, and tells its team when a script takes it.
#pragma once

#include "game/ai/goals/KX_AI_LTG_Infantryman.h"

class KX_AI_LTG_Shotgunman : public KX_AI_LTG_Infantryman {
public:
    explicit KX_AI_LTG_Shotgunman(KX_AI_System* owner);

    // Registers goal type 7 and the charge behaviour.
    static void RegisterClasses();

protected:
    KX_AI_BEHAVIOUR_ID AttackBehaviourId() const override { return KX_AI_BEHAVIOUR_SGM_ATTACK_ENEMIES; }
    void AnnounceAttack(const KX_AI_TM_SwitchState& /*message*/) override {}
    void TellTeamOfScripting(const KX_AI_TM_SwitchState& message) override;
};
