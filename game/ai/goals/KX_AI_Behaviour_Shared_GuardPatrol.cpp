/*
 * Walks an NPC round its patrol route using actions in slot 0. The first update picks the nearest
 * patrol point and either stands there or returns to it (phase 3); after that, standing (phase 2)
 * and walking to the next point (phase 1) alternate. The current point lives in the guard
 * parameters, which are also handed to each action.
 */
#include "game/ai/goals/KX_AI_Behaviour_Shared_GuardPatrol.h"

#include "game/ai/KX_AI_System.h"
#include "game/core/KX_Connection.h"

namespace {

// The log follows a patroller round its route: the point it stands at or makes for.
void LogPatrolPoint(const KX_AI_System& ai, const KX_AI_PatrolPoint* point) {
    if (point != nullptr) {
        KX_Connection::Log(2, u"NPC %u: patrols to (%.2f, %.2f, %.2f)", ai.GetGuid(), point->m_xPosition.x,
                           point->m_xPosition.y, point->m_xPosition.z);
    }
}

}  // namespace

KX_AI_Behaviour_Shared_GuardPatrol::KX_AI_Behaviour_Shared_GuardPatrol(KX_AI_System* owner, void* parameter)
    : KX_AI_Behaviour_Shared_Guarding(owner, KX_AI_BEHAVIOUR_SHARED_GUARD_PATROL, parameter) {}

KX_AI_Behaviour_Shared_GuardPatrol::~KX_AI_Behaviour_Shared_GuardPatrol() {
    if (m_pxGuard != nullptr) {
        // Forgets the point in the guard parameters, which are not owned here and can outlive this
        // behaviour.
        m_pxGuard->m_pxCurrentPatrolPoint = nullptr;
    }
    m_pxOwner->DeleteAllActions();
}

void KX_AI_Behaviour_Shared_GuardPatrol::Update() {
    if (m_bFinished) {
        return;
    }
    switch (m_iPhase) {
        case 0:
        case 4: {
            const Tavik_Vector_3 position = m_pxOwner->GetPosition();
            KX_AI_PatrolPoint* nearest = nullptr;
            float nearestDistance = 0.0f;
            // The walk ends at a null m_pxNext, so the list must not be linked into a ring. On
            // equal distances the earlier point is kept.
            for (KX_AI_PatrolPoint* point = m_pxGuard->m_pxPatrolPoints; point != nullptr; point = point->m_pxNext) {
                const float distance = position.SqdDistanceTo(point->m_xPosition);
                if (nearest == nullptr || distance < nearestDistance) {
                    nearest = point;
                    nearestDistance = distance;
                }
            }
            // Stored before either action is created, since both receive the guard parameters. It
            // is null when the route has no points.
            m_pxGuard->m_pxCurrentPatrolPoint = nearest;
            LogPatrolPoint(*m_pxOwner, nearest);
            // The distance is squared: 0.5 away gives 0.25 and the NPC stands at once, 3 away
            // gives 9 and it walks back first. An empty route also takes the return branch.
            if (nearest != nullptr && nearestDistance <= 1.0f) {
                m_pxOwner->CreateAction(KX_AI_ACTION_STAND_ON_PATROL, KX_AI_SLOT_0, m_pxGuard);
                m_iPhase = 2;
            } else {
                m_pxOwner->CreateAction(KX_AI_ACTION_RETURN_TO_PATROL, KX_AI_SLOT_0, m_pxGuard);
                m_iPhase = 3;
            }
            break;
        }
        case 3:
            if (KX_AI_Behaviour_Shared::ActionFinished(*m_pxOwner, KX_AI_ACTION_RETURN_TO_PATROL)) {
                KX_AI_Behaviour_Shared::IdleRemark(*m_pxOwner);
                m_pxOwner->CreateAction(KX_AI_ACTION_STAND_ON_PATROL, KX_AI_SLOT_0, m_pxGuard);
                m_iPhase = 2;
            }
            break;
        case 1:
            if (KX_AI_Behaviour_Shared::ActionFinished(*m_pxOwner, KX_AI_ACTION_WALK_TO_NEXT_PATROL_POINT)) {
                KX_AI_Behaviour_Shared::IdleRemark(*m_pxOwner);
                m_pxOwner->CreateAction(KX_AI_ACTION_STAND_ON_PATROL, KX_AI_SLOT_0, m_pxGuard);
                m_iPhase = 2;
            }
            break;
        case 2:
            if (KX_AI_Behaviour_Shared::ActionFinished(*m_pxOwner, KX_AI_ACTION_STAND_ON_PATROL)) {
                m_pxOwner->CreateAction(KX_AI_ACTION_WALK_TO_NEXT_PATROL_POINT, KX_AI_SLOT_0, m_pxGuard);
                // Read after the walk action is created, so the log shows the point that is
                // current once the action has been set up.
                LogPatrolPoint(*m_pxOwner, m_pxGuard->m_pxCurrentPatrolPoint);
                m_iPhase = 1;
            }
            break;
        default:
            break;
    }
}
