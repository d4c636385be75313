/*
 * Plans a route to one position on construction or restart; the shared route follower then walks
 * it and sets the outcome.
 */
#include "game/ai/KX_AI_Action_GetToPoint.h"

#include "game/ai/KX_AI_System.h"

KX_AI_Action_GetToPoint::KX_AI_Action_GetToPoint(KX_AI_System* owner, void* parameters)
    : KX_AI_Action(owner, KX_AI_ACTION_GET_TO_POINT, "Get To Point") {
    Start(static_cast<const Tavik_Vector_3*>(parameters));
}

KX_AI_Action_GetToPoint::~KX_AI_Action_GetToPoint() { Movement().StandStill(); }

void KX_AI_Action_GetToPoint::Restart(void* parameters) {
    // The flags must be cleared before Start, because a null position or a failed plan sets them
    // again.
    m_bFinished = false;
    m_bFailed = false;
    Start(static_cast<const Tavik_Vector_3*>(parameters));
}

void KX_AI_Action_GetToPoint::Start(const Tavik_Vector_3* position) {
    if (position == nullptr || !Movement().SetRoute(*position, true)) {
        FinishAndFail();
    }
}
