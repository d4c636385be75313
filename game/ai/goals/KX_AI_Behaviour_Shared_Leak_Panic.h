// Behaviour 8: an NPC whose air tank leaks: one in three runs about at random, the others stand;
// both cry out, and the leak animation plays throughout.
#pragma once

#include "engine/core/Tavik_Vector_3.h"
#include "game/ai/KX_AI_Behaviour.h"

class KX_AI_Behaviour_Shared_Leak_Panic : public KX_AI_Behaviour {
public:
    KX_AI_Behaviour_Shared_Leak_Panic(KX_AI_System* owner, void* parameter);
    ~KX_AI_Behaviour_Shared_Leak_Panic() override;
    void Update() override;
    void SwitchAllGuidKnowledge(uint32_t, uint32_t) override {}

    int32_t GetPhase() const { return m_iPhase; }

private:
    int32_t m_iPhase = 0;
};
