// Action 9: walk a route to the nearest waypoint farther than a range from a threat.
#pragma once

#include "game/ai/KX_AI_Action.h"

struct KX_AI_PointAndRange {
    Tavik_Vector_3 m_xThreatPosition;
    float m_fRange = 0.0f;
};

class KX_AI_Action_GetAwayFromPoint : public KX_AI_Action {
public:
    KX_AI_Action_GetAwayFromPoint(KX_AI_System* owner, void* parameters);
    ~KX_AI_Action_GetAwayFromPoint() override;
    void Restart(void* parameters) override;
    void Update() override { UpdateRouteFollowing(); }

private:
    void Start(const KX_AI_PointAndRange* block);
};
