// Action 5: stand where the NPC is and look about within a cone around a facing; with a stand time it
// finishes when that is over, without one never; it keeps looking either way.
#pragma once

#include "game/ai/KX_AI_Action.h"

struct KX_AI_DiscreetGuardParameters {
    Tavik_Vector_3 m_xFacing;
    float m_fLookCone = 0.0f;
    // 0 or less: no time limit.
    float m_fStandTime = 0.0f;
};

class KX_AI_Action_StandGuardDiscreet : public KX_AI_Action {
public:
    KX_AI_Action_StandGuardDiscreet(KX_AI_System* owner, void* parameters);
    // Takes the new block; leaves the finished and failed flags as they are.
    void Restart(void* parameters) override;
    void Update() override;

private:
    float m_fStandTimer = 0.0f;
    bool m_bTimed = false;
    float m_fLookTimer = 0.0f;
    float m_fLookCone = 0.0f;
    Tavik_Vector_3 m_xFacing;
    Tavik_Vector_3 m_xLookDirection;
};
