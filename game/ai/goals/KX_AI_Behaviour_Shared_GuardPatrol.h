// Behaviour 7: walk an NPC's patrol route: to the nearest patrol point first, then stand at each point
// and walk on to the next, wrapping from the last to the first.
#pragma once

#include "engine/core/Tavik_Vector_3.h"
#include "game/ai/KX_AI_Behaviour.h"

struct KX_AI_GuardParameters;

class KX_AI_Behaviour_Shared_GuardPatrol : public KX_AI_Behaviour {
public:
    KX_AI_Behaviour_Shared_GuardPatrol(KX_AI_System* owner, void* parameter);
    ~KX_AI_Behaviour_Shared_GuardPatrol() override;
    void Update() override;
    void SwitchAllGuidKnowledge(uint32_t, uint32_t) override {}

    int32_t GetPhase() const { return m_iPhase; }

private:
    int32_t m_iPhase = 0;
    KX_AI_GuardParameters* m_pxGuard = nullptr;
};
