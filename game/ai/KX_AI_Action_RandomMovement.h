// Action 10: wander: alternate between routes away from the spot behind the NPC and short turning walks
// that stop at the edge of waypoint space. Never finishes; the behaviour ends it.
#pragma once

#include "game/ai/KX_AI_Action.h"

class KX_AI_Action_RandomMovement : public KX_AI_Action {
public:
    KX_AI_Action_RandomMovement(KX_AI_System* owner, void* parameters);
    ~KX_AI_Action_RandomMovement() override;
    void Update() override;

    int32_t GetPhase() const { return m_iPhase; }
    const Tavik_Vector_3& GetWanderDirection() const { return m_xWanderDirection; }

private:
    void StartRoutePhase();
    void StartWanderPhase();

    int32_t m_iPhase = 0;
    float m_fPhaseTimer = 0.0f;
    Tavik_Vector_3 m_xWanderDirection;
    // Drawn but not read: the wander always turns the same way.
    bool m_bTurnSide = false;
};
