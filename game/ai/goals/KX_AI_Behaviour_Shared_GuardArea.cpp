/*
 * Alternates between walking to a guard point (phase 1) and standing guard there (phase 2), each
 * step an action in slot 0 that works on the same guard parameters. Update starts the next action
 * once the current one has finished, and the destructor gives up the held point.
 */
#include "game/ai/goals/KX_AI_Behaviour_Shared_GuardArea.h"

#include "game/ai/KX_AI_System.h"
#include "game/ai/KX_ServerEntity_AI_GuardZone.h"

KX_AI_Behaviour_Shared_GuardArea::KX_AI_Behaviour_Shared_GuardArea(KX_AI_System* owner, void* parameter)
    : KX_AI_Behaviour_Shared_Guarding(owner, KX_AI_BEHAVIOUR_SHARED_GUARD_AREA, parameter) {}

KX_AI_Behaviour_Shared_GuardArea::~KX_AI_Behaviour_Shared_GuardArea() {
    // Null when the behaviour was built without guard parameters and so finished at once.
    if (m_pxGuard != nullptr) {
        // Freed in the zone that holds it, his own or one he was moved from, while that zone lives.
        KX_ServerEntity_AI_GuardZone::ReleaseHeldPoint(m_pxGuard->m_xOccupiedGuardPoint);
    }
    m_pxOwner->DeleteAllActions();
}

void KX_AI_Behaviour_Shared_GuardArea::Update() {
    if (m_bFinished) {
        return;
    }
    switch (m_iPhase) {
        case 0:
        case 3:
            m_pxOwner->CreateAction(KX_AI_ACTION_WALK_TO_NEW_GUARD_POINT, KX_AI_SLOT_0, m_pxGuard);
            m_iPhase = 1;
            break;
        case 1:
            if (KX_AI_Behaviour_Shared::ActionFinished(*m_pxOwner, KX_AI_ACTION_WALK_TO_NEW_GUARD_POINT)) {
                // Made on arrival only, before the stand begins; the walk that follows a stand
                // starts without a remark.
                KX_AI_Behaviour_Shared::IdleRemark(*m_pxOwner);
                m_pxOwner->CreateAction(KX_AI_ACTION_STAND_GUARD, KX_AI_SLOT_0, m_pxGuard);
                m_iPhase = 2;
            }
            break;
        case 2:
            if (KX_AI_Behaviour_Shared::ActionFinished(*m_pxOwner, KX_AI_ACTION_STAND_GUARD)) {
                m_pxOwner->CreateAction(KX_AI_ACTION_WALK_TO_NEW_GUARD_POINT, KX_AI_SLOT_0, m_pxGuard);
                m_iPhase = 1;
            }
            break;
        default:
            break;
    }
}
