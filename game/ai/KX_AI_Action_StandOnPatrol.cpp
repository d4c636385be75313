/*
 * Copies the facing, cone and stand time of the current patrol point, then turns the NPC to look
 * directions around that facing; it fails without a point.
 */
#include "game/ai/KX_AI_Action_StandOnPatrol.h"

#include "game/ai/KX_AI_System.h"

KX_AI_Action_StandOnPatrol::KX_AI_Action_StandOnPatrol(KX_AI_System* owner, void* parameters)
    : KX_AI_Action(owner, KX_AI_ACTION_STAND_ON_PATROL, "Stand On Patrol") {
    const auto* const patrol = static_cast<const KX_AI_GuardParameters*>(parameters);
    const KX_AI_PatrolPoint* const point = patrol != nullptr ? patrol->m_pxCurrentPatrolPoint : nullptr;
    if (point == nullptr) {
        FinishAndFail();
        return;
    }
    m_xPatrolFacing = point->m_xFacing;
    m_fLookCone = point->m_fLookConeAngle;
    m_fStandTimer = point->m_fStandTime;
    m_xLookDirection = m_xPatrolFacing;
}

void KX_AI_Action_StandOnPatrol::Update() {
    // Only failure stops the update. Testing m_bFinished instead would freeze the looking about
    // once the stand time is over.
    if (m_bFailed) {
        return;
    }
    if (StepLookingAbout(&m_fStandTimer, m_fLookTimer, LookRestart::kSetPeriod)) {
        m_xLookDirection = NewLookDirection(m_xPatrolFacing, m_fLookCone);
    }
    Movement().RotateToDirection(m_xLookDirection, false);
}
