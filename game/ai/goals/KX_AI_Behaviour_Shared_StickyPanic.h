// Behaviour 10: an NPC with a sticky grenade on it or on fire: one in three runs to the nearest
// team-mate (types other than 18), the rest run about at random; the panic animation plays throughout.
#pragma once

#include "engine/core/Tavik_Vector_3.h"
#include "game/ai/KX_AI_Behaviour.h"

class KX_AI_Behaviour_Shared_StickyPanic : public KX_AI_Behaviour {
public:
    KX_AI_Behaviour_Shared_StickyPanic(KX_AI_System* owner, void* parameter);
    ~KX_AI_Behaviour_Shared_StickyPanic() override;
    void Update() override;
    void SwitchAllGuidKnowledge(uint32_t, uint32_t) override {}

    int32_t GetPhase() const { return m_iPhase; }
    uint32_t GetTeamMateGuid() const { return m_uTeamMateGuid; }

private:
    void ChaseTeamMate(const Tavik_Vector_3& position);

    int32_t m_iPhase = 0;
    uint32_t m_uTeamMateGuid = 999;
    float m_fRetargetTimer = 0.0f;
};
