// Action 0: stand at the held guard point and look about within its cone until its stand time is over.
#pragma once

#include "game/ai/KX_AI_Action.h"

class KX_AI_Action_StandGuard : public KX_AI_Action {
public:
    // The parameter is the AI's guard parameters; fails at once without a guard zone, without a held
    // point that a live zone holds (his own, or the one he was moved from) or more than 1.5 m from it.
    KX_AI_Action_StandGuard(KX_AI_System* owner, void* parameters);
    void Update() override;

private:
    Tavik_Vector_3 m_xGuardFacing{0.0f, 0.0f, 1.0f};
    Tavik_Vector_3 m_xLookDirection{0.0f, 0.0f, 1.0f};
    float m_fLookCone = 0.0f;
    float m_fStandTimer = 0.0f;
    float m_fLookTimer = 0.0f;
};
