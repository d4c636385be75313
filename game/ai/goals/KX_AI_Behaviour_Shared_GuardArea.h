// Behaviour 6: keep an idle NPC busy in its guard zone: walk to a free guard point, stand guard there,
// walk on to another. Frees the held guard point when it ends.
#pragma once

#include "game/ai/goals/KX_AI_Behaviour_Shared.h"

class KX_AI_Behaviour_Shared_GuardArea : public KX_AI_Behaviour_Shared_Guarding {
public:
    KX_AI_Behaviour_Shared_GuardArea(KX_AI_System* owner, void* parameter);
    ~KX_AI_Behaviour_Shared_GuardArea() override;
    void Update() override;
};
