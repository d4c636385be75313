// Action 3: walk back to the current patrol point.
#pragma once

#include "game/ai/KX_AI_Action.h"

class KX_AI_Action_ReturnToPatrol : public KX_AI_Action {
public:
    KX_AI_Action_ReturnToPatrol(KX_AI_System* owner, void* parameters);
    ~KX_AI_Action_ReturnToPatrol() override;
    void Update() override { UpdateRouteFollowing(); }
};
