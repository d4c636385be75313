#include "game/ai/KX_AI_Action_StandGuard.h"

#include "game/ai/KX_AI_System.h"
#include "game/ai/KX_ServerEntity_AI_GuardZone.h"

KX_AI_Action_StandGuard::KX_AI_Action_StandGuard(KX_AI_System* owner, void* parameters)
    : KX_AI_Action(owner, KX_AI_ACTION_STAND_GUARD, "Stand Guard") {
    const auto* const guard = static_cast<const KX_AI_GuardParameters*>(parameters);
    const KX_ServerEntity_AI_GuardZone* const zone =
        guard != nullptr ? KX_ServerEntity_AI_GuardZone::FindEntity(guard->m_uGuardZoneGuid) : nullptr;
    // After a zone assignment to a zone with no free point he still holds his point of the zone he left,
    // and stands there while that zone lives; once it has gone, his point has gone with it.
    const KX_AI_GuardPoint* const point =
        zone != nullptr ? KX_ServerEntity_AI_GuardZone::FindHeldPoint(guard->m_xOccupiedGuardPoint) : nullptr;
    if (point == nullptr || Movement().GetPosition().SqdDistanceTo(point->m_xPosition) > 1.5f * 1.5f) {
        FinishAndFail();
        return;
    }
    m_xGuardFacing = point->m_xFacing;
    m_fStandTimer = point->m_fLookInterval;
    m_fLookCone = point->m_fLookArc;
}

void KX_AI_Action_StandGuard::Update() {
    if (m_bFinished) {
        return;
    }
    if (StepLookingAbout(&m_fStandTimer, m_fLookTimer, LookRestart::kAddPeriod)) {
        m_xLookDirection = NewLookDirection(m_xGuardFacing, m_fLookCone);
    }
    Movement().RotateToDirection(m_xLookDirection, false);
}
