/*
 * Moves the patrol on by one point and sets a route to it. The new point is written to the shared
 * guard parameters, so each construction advances the patrol, even when no walk is needed.
 */
#include "game/ai/KX_AI_Action_WalkToNextPatrolPoint.h"

#include "game/ai/KX_AI_Constants.h"
#include "game/ai/KX_AI_System.h"

KX_AI_Action_WalkToNextPatrolPoint::KX_AI_Action_WalkToNextPatrolPoint(KX_AI_System* owner, void* parameters)
    : KX_AI_Action(owner, KX_AI_ACTION_WALK_TO_NEXT_PATROL_POINT, "Walk To Next Patrol Point") {
    auto* const patrol = static_cast<KX_AI_GuardParameters*>(parameters);
    if (patrol == nullptr) {
        FinishAndFail();
        return;
    }
    if (KX_AI_PatrolPoint* const current = patrol->m_pxCurrentPatrolPoint) {
        // With points A, B and C, C has no next and leads back to A. A null current point is not
        // replaced, so the action fails below.
        patrol->m_pxCurrentPatrolPoint = current->m_pxNext != nullptr ? current->m_pxNext : patrol->m_pxPatrolPoints;
    }
    const KX_AI_PatrolPoint* const point = patrol->m_pxCurrentPatrolPoint;
    if (point == nullptr) {
        FinishAndFail();
        return;
    }
    if (Movement().GetPosition().SqdDistanceTo(point->m_xPosition) < KX_AI_Constants::fCLOSE_ENOUGH_DIST_SQ) {
        m_bFinished = true;
        return;
    }
    Movement().SetRoute(point->m_xPosition, true);
}

KX_AI_Action_WalkToNextPatrolPoint::~KX_AI_Action_WalkToNextPatrolPoint() { Movement().StandStill(); }
