// Action 2: stand at the current patrol point and look about within its cone; finished when its stand
// time is over, but it keeps looking until the behaviour moves on.
#pragma once

#include "game/ai/KX_AI_Action.h"

class KX_AI_Action_StandOnPatrol : public KX_AI_Action {
public:
    KX_AI_Action_StandOnPatrol(KX_AI_System* owner, void* parameters);
    void Update() override;

private:
    Tavik_Vector_3 m_xPatrolFacing{0.0f, 0.0f, 1.0f};
    float m_fLookCone = 0.0f;
    Tavik_Vector_3 m_xLookDirection{0.0f, 0.0f, 1.0f};
    float m_fStandTimer = 0.0f;
    float m_fLookTimer = 0.0f;
};
