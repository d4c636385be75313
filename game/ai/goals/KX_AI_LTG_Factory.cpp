// The goal factory of the AI system: the class of each goal type.
#include <new>

#include "game/ai/KX_AI_System.h"
#include "game/ai/goals/KX_AI_LTG_Default.h"

KX_AI_System::GoalFactory KX_AI_System::s_apfnGoalFactories[kNumGoalTypes] = {};

void KX_AI_System::RegisterGoalClass(KX_AI_LTG_TYPE type, GoalFactory factory) {
    // The two default types and values outside the table are dropped silently; their slots stay
    // null, so AddLongTermGoal builds KX_AI_LTG_Default for them.
    if (type < 0 || type >= kNumGoalTypes || type == KX_AI_LTG_DEFAULT_4 || type == KX_AI_LTG_DEFAULT) {
        return;
    }
    s_apfnGoalFactories[type] = factory;
}

void KX_AI_System::AddLongTermGoal(KX_AI_LTG_TYPE type) {
    KX_AI_LongTermGoal* goal = nullptr;
    if (type >= 0 && type < kNumGoalTypes && s_apfnGoalFactories[type] != nullptr) {
        goal = s_apfnGoalFactories[type](this, type);
    } else {
        goal = new (std::nothrow) KX_AI_LTG_Default(this);
    }
    if (goal != nullptr) {
        // The list owns the goal from here and deletes it when it can get no node, so the result
        // needs no check.
        m_xGoals.AddToList(goal);
    }
}
