// Behaviour 6: keep an idle NPC busy in its guard zone: walk to a free guard point, stand guard there,
// walk on to another. Frees the held guard point when it ends.
#pragma once

#include "engine/core/Tavik_Vector_3.h"
#include "game/ai/KX_AI_Behaviour.h"

struct KX_AI_GuardParameters;

class KX_AI_Behaviour_Shared_GuardArea : public KX_AI_Behaviour {
public:
    // The parameter is the AI's guard parameters; finished at once without them.
    KX_AI_Behaviour_Shared_GuardArea(KX_AI_System* owner, void* parameter);
    ~KX_AI_Behaviour_Shared_GuardArea() override;
    void Update() override;
    void SwitchAllGuidKnowledge(uint32_t, uint32_t) override {}

    int32_t GetPhase() const { return m_iPhase; }

private:
    int32_t m_iPhase = 0;
    KX_AI_GuardParameters* m_pxGuard = nullptr;
};
