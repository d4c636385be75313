// Action 4: advance the current patrol point (from the last to the first) and walk to it.
#pragma once

#include "game/ai/KX_AI_Action.h"

class KX_AI_Action_WalkToNextPatrolPoint : public KX_AI_Action {
public:
    KX_AI_Action_WalkToNextPatrolPoint(KX_AI_System* owner, void* parameters);
    ~KX_AI_Action_WalkToNextPatrolPoint() override;
    void Update() override { UpdateRouteFollowing(); }
};
