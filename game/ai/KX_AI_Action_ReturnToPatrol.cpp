/*
 * Sets a route to the current patrol point once, on construction, and leaves the walking to the
 * shared route following; without a patrol point it fails at once, and destruction stops the NPC.
 */
#include "game/ai/KX_AI_Action_ReturnToPatrol.h"

#include "game/ai/KX_AI_System.h"

KX_AI_Action_ReturnToPatrol::KX_AI_Action_ReturnToPatrol(KX_AI_System* owner, void* parameters)
    : KX_AI_Action(owner, KX_AI_ACTION_RETURN_TO_PATROL, "Return To Patrol") {
    const auto* const patrol = static_cast<const KX_AI_GuardParameters*>(parameters);
    if (patrol == nullptr || patrol->m_pxCurrentPatrolPoint == nullptr) {
        FinishAndFail();
        return;
    }
    Movement().SetRoute(patrol->m_pxCurrentPatrolPoint->m_xPosition, true);
}

KX_AI_Action_ReturnToPatrol::~KX_AI_Action_ReturnToPatrol() { Movement().StandStill(); }
