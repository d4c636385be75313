// Behaviour 7: walk an NPC's patrol route: to the nearest patrol point first, then stand at each point
// and walk on to the next, wrapping from the last to the first.
#pragma once

#include "game/ai/goals/KX_AI_Behaviour_Shared.h"

class KX_AI_Behaviour_Shared_GuardPatrol : public KX_AI_Behaviour_Shared_Guarding {
public:
    KX_AI_Behaviour_Shared_GuardPatrol(KX_AI_System* owner, void* parameter);
    ~KX_AI_Behaviour_Shared_GuardPatrol() override;
    void Update() override;
};
