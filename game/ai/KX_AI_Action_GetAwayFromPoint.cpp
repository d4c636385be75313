/*
 * Plans a route away from a threat on construction or restart and leaves the walking to the shared
 * route follower.
 */
#include "game/ai/KX_AI_Action_GetAwayFromPoint.h"

#include "game/ai/KX_AI_System.h"

KX_AI_Action_GetAwayFromPoint::KX_AI_Action_GetAwayFromPoint(KX_AI_System* owner, void* parameters)
    : KX_AI_Action(owner, KX_AI_ACTION_GET_AWAY_FROM_POINT, "Get Away From Point") {
    Start(static_cast<const KX_AI_PointAndRange*>(parameters));
}

// Stops the NPC even when the action is dropped halfway along its route.
KX_AI_Action_GetAwayFromPoint::~KX_AI_Action_GetAwayFromPoint() { Movement().StandStill(); }

void KX_AI_Action_GetAwayFromPoint::Restart(void* parameters) {
    // Cleared before Start, which sets both flags again when the block is null.
    m_bFinished = false;
    m_bFailed = false;
    Start(static_cast<const KX_AI_PointAndRange*>(parameters));
}

void KX_AI_Action_GetAwayFromPoint::Start(const KX_AI_PointAndRange* block) {
    if (block == nullptr) {
        FinishAndFail();
        return;
    }
    // A failed plan shows in the first update, when the follower has no route.
    Movement().SetRouteToAvoidThreat(block->m_xThreatPosition, block->m_fRange);
}
