// The goal of an NPC without a usable one: a mind that does nothing and never finishes. It always records
// type 10, whatever type it was built for.
#pragma once

#include "game/ai/goals/KX_AI_LongTermGoal.h"

class KX_AI_LTG_Default : public KX_AI_LongTermGoal {
public:
    explicit KX_AI_LTG_Default(KX_AI_System* owner) : KX_AI_LongTermGoal(owner, KX_AI_LTG_DEFAULT) {}

    bool Update() override { return false; }
};
