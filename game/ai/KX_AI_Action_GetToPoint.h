// Action 7: walk a route to a position.
#pragma once

#include "game/ai/KX_AI_Action.h"

class KX_AI_Action_GetToPoint : public KX_AI_Action {
public:
    // The parameter is the position; a route that cannot be planned fails at once.
    KX_AI_Action_GetToPoint(KX_AI_System* owner, void* parameters);
    ~KX_AI_Action_GetToPoint() override;
    void Restart(void* parameters) override;
    void Update() override { UpdateRouteFollowing(); }

private:
    void Start(const Tavik_Vector_3* position);
};
