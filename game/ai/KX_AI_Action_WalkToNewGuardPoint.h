// Action 1: take a free guard point of the NPC's guard zone (the nearest when within 1 m, else a random
// free one), free the one held before, and walk there.
#pragma once

#include "game/ai/KX_AI_Action.h"

struct KX_AI_GuardParameters;

class KX_AI_Action_WalkToNewGuardPoint : public KX_AI_Action {
public:
    KX_AI_Action_WalkToNewGuardPoint(KX_AI_System* owner, void* parameters);
    ~KX_AI_Action_WalkToNewGuardPoint() override;
    void Restart(void* parameters) override;
    void Update() override { UpdateRouteFollowing(); }

    // Chooses and takes the point; finished and failed (keeping the held point) when there is no zone
    // or no free point. The destination starts as the NPC's position.
    void GetNewWalkPosition(Tavik_Vector_3& destination, KX_AI_GuardParameters* guard);

private:
    void Start(void* parameters);
};
