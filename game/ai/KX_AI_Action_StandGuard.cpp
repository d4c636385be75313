#include "game/ai/KX_AI_Action_StandGuard.h"

#include "game/ai/KX_AI_System.h"
#include "game/ai/KX_ServerEntity_AI_GuardZone.h"

KX_AI_Action_StandGuard::KX_AI_Action_StandGuard(KX_AI_System* owner, void* parameters)
    : KX_AI_Action(owner, KX_AI_ACTION_STAND_GUARD, "Stand Guard") {
    const auto* const guard = static_cast<const KX_AI_GuardParameters*>(parameters);
    const KX_ServerEntity_AI_GuardZone* const zone =
        guard != nullptr ? KX_ServerEntity_AI_GuardZone::FindEntity(guard->m_uGuardZoneGuid) : nullptr;
    // The held point is read through his zone: after a zone assignment it may be a point of the zone he
    // left, which may have gone since and freed it.
    const KX_AI_GuardPoint* const point = zone != nullptr ? zone->FindPoint(guard->m_pxOccupiedGuardPoint) : nullptr;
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
