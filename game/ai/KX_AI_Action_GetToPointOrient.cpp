/*
 * Walks to a position and then turns on the spot, as two steps held in m_iStep: 1 walks the route,
 * 2 turns to m_xFacing. Each update advances only the current step, and the action finishes when
 * the turn is done or fails when the walk ends short of the position.
 */
#include "game/ai/KX_AI_Action_GetToPointOrient.h"

#include "game/ai/KX_AI_System.h"

KX_AI_Action_GetToPointOrient::KX_AI_Action_GetToPointOrient(KX_AI_System* owner, void* parameters)
    : KX_AI_Action(owner, KX_AI_ACTION_GET_TO_POINT_ORIENT, "Get To Point Orient") {
    const auto* const block = static_cast<const KX_AI_PointAndFacing*>(parameters);
    if (block == nullptr) {
        m_bFinished = true;
        return;
    }
    Movement().SetFlag(KX_AI_Movement_System::FLAG_PRECISE_ARRIVAL, block->m_bPreciseArrival);
    Movement().SetRoute(block->m_xPosition, true);
    m_xFacing = block->m_xFacing;
    m_iStep = 1;
}

KX_AI_Action_GetToPointOrient::~KX_AI_Action_GetToPointOrient() {
    Movement().StandStill();
    // The flag lives in the movement system, not in the action, so it would otherwise carry over
    // to the NPC's next route.
    Movement().SetFlag(KX_AI_Movement_System::FLAG_PRECISE_ARRIVAL, false);
}

void KX_AI_Action_GetToPointOrient::Restart(void* parameters) {
    const auto* const block = static_cast<const KX_AI_PointAndFacing*>(parameters);
    // Without a block the current walk or turn simply goes on.
    if (block == nullptr) {
        return;
    }
    m_bFinished = false;
    Movement().SetRoute(block->m_xPosition, true);
    m_xFacing = block->m_xFacing;
    m_iStep = 1;
}

void KX_AI_Action_GetToPointOrient::Update() {
    if (m_bFinished) {
        return;
    }
    if (m_iStep == 1) {
        const int result = Movement().MoveAlongRoute();
        if (result == KX_AI_MOVE_MOVING || result == KX_AI_MOVE_REACHED_ROUTE_POINT) {
            return;
        }
        Movement().StandStill();
        if (result == KX_AI_MOVE_ARRIVED) {
            m_iStep = 2;
        } else {
            FinishAndFail();
        }
        // Arrival only changes the step; the turn begins on the next update.
        return;
    }
    if (m_iStep == 2) {
        if (Movement().RotateToDirection(m_xFacing, false)) {
            m_bFinished = true;
        }
        return;
    }
    FinishAndFail();
}
