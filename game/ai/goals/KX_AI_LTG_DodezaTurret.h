// The planted rifle's long-term goal: the turret's AI starts paused (it waits to be told to resume), and
// on its first update starts the turret behaviour, which it keeps for good. Scripted orders are ignored.
#pragma once

#include "game/ai/goals/KX_AI_LongTermGoal.h"

class KX_AI_LTG_DodezaTurret : public KX_AI_LongTermGoal {
public:
    explicit KX_AI_LTG_DodezaTurret(KX_AI_System* owner);

    // Registers goal type 1 and the turret behaviour.
    static void RegisterClasses();

    // Never finishes.
    bool Update() override;

    bool HasStartedBehaviour() const { return m_iBehaviourStarted == 1; }

private:
    int32_t m_iBehaviourStarted = 0;
};
