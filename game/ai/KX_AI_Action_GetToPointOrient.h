// Action 8: walk a route to a position, then turn to a facing; optionally arriving precisely.
#pragma once

#include "game/ai/KX_AI_Action.h"

struct KX_AI_PointAndFacing {
    Tavik_Vector_3 m_xPosition;
    Tavik_Vector_3 m_xFacing;
    bool m_bPreciseArrival = false;
};

class KX_AI_Action_GetToPointOrient : public KX_AI_Action {
public:
    KX_AI_Action_GetToPointOrient(KX_AI_System* owner, void* parameters);
    // Stands still and clears the precise-arrival flag.
    ~KX_AI_Action_GetToPointOrient() override;
    // Keeps the precise-arrival flag as it is.
    void Restart(void* parameters) override;
    void Update() override;

private:
    int32_t m_iStep = 0;
    Tavik_Vector_3 m_xFacing;
};
