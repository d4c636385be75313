/*
 * Walks to a target in legs from coverpoint to coverpoint, crouched, with a pause at each one
 * reached, and then makes a last leg to the target itself. Plan asks the movement system for the
 * coverpoints and marks them occupied; ChooseNextLeg starts each leg and sets m_iStep to 1 for a
 * coverpoint or 3 for the target, while step 2 is the pause. The marks and the crouch outlast a
 * leg, so the destructor and Restart must undo both.
 */
#include "game/ai/KX_AI_Action_GetToPointUsingCover.h"

#include "game/ai/KX_AI_Location_System.h"
#include "game/ai/KX_AI_System.h"

KX_AI_Action_GetToPointUsingCover::KX_AI_Action_GetToPointUsingCover(KX_AI_System* owner, void* parameters)
    : KX_AI_Action(owner, KX_AI_ACTION_GET_TO_POINT_USING_COVER, "Get To Point Using Cover") {
    // Read before the null check, because the destructor restores this stance even when nothing
    // was planned.
    m_bCrouchedAtStart = Movement().HasFlag(KX_AI_Movement_System::FLAG_CROUCHED);
    if (parameters == nullptr) {
        FinishAndFail();
        return;
    }
    Plan(static_cast<const KX_AI_TargetAndThreat*>(parameters));
}

KX_AI_Action_GetToPointUsingCover::~KX_AI_Action_GetToPointUsingCover() {
    ReleaseCoverpoints();
    Movement().StandStill();
    Movement().SetCrouched(m_bCrouchedAtStart);
}

void KX_AI_Action_GetToPointUsingCover::Restart(void* parameters) {
    if (parameters == nullptr) {
        FinishAndFail();
        return;
    }
    // Must come before Plan, which overwrites the stored indices; the old coverpoints would then
    // stay occupied.
    ReleaseCoverpoints();
    Movement().StandStill();
    Movement().SetCrouched(m_bCrouchedAtStart);
    m_bFinished = false;
    m_bFailed = false;
    Plan(static_cast<const KX_AI_TargetAndThreat*>(parameters));
}

void KX_AI_Action_GetToPointUsingCover::ReleaseCoverpoints() {
    for (int32_t index = 0; index < m_iCoverpointCount; ++index) {
        if (KX_AI_Coverpoint* const coverpoint = KX_AI_Location_System::GetCoverpointByIndex(m_aiCoverpoints[index])) {
            coverpoint->SetOccupied(false);
        }
    }
}

void KX_AI_Action_GetToPointUsingCover::Plan(const KX_AI_TargetAndThreat* block) {
    m_xTarget = block->m_xTarget;
    int count = 0;
    int indices[kMaxCoverpoints] = {};
    if (!Movement().GetCoverpointsAlongRoute(count, indices, kMaxCoverpoints, m_xTarget, block->m_xThreat)) {
        // Restart has already released the old coverpoints. A count left over would make the
        // destructor release them again, even if another NPC had taken them since.
        m_iCoverpointCount = 0;
        FinishAndFail();
        return;
    }
    SetCoverpoints(indices, count);
    ChooseNextLeg();
}

// Marks the whole list at once, and a coverpoint already passed stays occupied until
// ReleaseCoverpoints runs.
void KX_AI_Action_GetToPointUsingCover::SetCoverpoints(const int32_t* indices, int32_t count) {
    m_iCoverpointCount = count < kMaxCoverpoints ? count : kMaxCoverpoints;
    for (int32_t index = 0; index < m_iCoverpointCount; ++index) {
        m_aiCoverpoints[index] = indices[index];
        if (KX_AI_Coverpoint* const coverpoint = KX_AI_Location_System::GetCoverpointByIndex(indices[index])) {
            coverpoint->SetOccupied(true);
        }
    }
    m_iCurrentCoverpoint = 0;
}

// Skips coverpoints that are gone or have no route, all in one call: if 1 of 0 to 2 cannot be
// reached, 2 is tried at once. Callers must step m_iCurrentCoverpoint on first, or the same
// coverpoint is chosen again.
void KX_AI_Action_GetToPointUsingCover::ChooseNextLeg() {
    for (; m_iCurrentCoverpoint < m_iCoverpointCount; ++m_iCurrentCoverpoint) {
        const KX_AI_Coverpoint* const coverpoint =
            KX_AI_Location_System::GetCoverpointByIndex(m_aiCoverpoints[m_iCurrentCoverpoint]);
        if (coverpoint != nullptr && Movement().SetRoute(coverpoint->GetPosition(), true)) {
            Movement().SetCrouched(true);
            m_iStep = 1;
            return;
        }
    }
    if (Movement().SetRoute(m_xTarget, true)) {
        // The last leg is walked in the stance the NPC had when the action was built.
        Movement().SetCrouched(m_bCrouchedAtStart);
        m_iStep = 3;
        return;
    }
    FinishAndFail();
}

void KX_AI_Action_GetToPointUsingCover::Update() {
    if (m_bFinished) {
        return;
    }
    switch (m_iStep) {
        case 1: {
            const int result = Movement().MoveAlongRoute();
            if (result == KX_AI_MOVE_MOVING || result == KX_AI_MOVE_REACHED_ROUTE_POINT) {
                return;
            }
            if (result == KX_AI_MOVE_ARRIVED) {
                Movement().StandStill();
                m_fPauseTimer = 2.0f;
                m_iStep = 2;
                return;
            }
            // A coverpoint that could not be reached is given up without a pause, and the action
            // carries on with the next.
            ++m_iCurrentCoverpoint;
            ChooseNextLeg();
            return;
        }
        case 2:
            m_fPauseTimer -= BehaviourSlice();
            // The pause ends only below zero: with slices of 0.5 the timer reaches 0 on the fourth
            // update and the next leg is chosen on the fifth.
            if (m_fPauseTimer < 0.0f) {
                ++m_iCurrentCoverpoint;
                ChooseNextLeg();
            }
            return;
        case 3: {
            const int result = Movement().MoveAlongRoute();
            if (result == KX_AI_MOVE_MOVING || result == KX_AI_MOVE_REACHED_ROUTE_POINT) {
                return;
            }
            Movement().StandStill();
            m_bFinished = true;
            return;
        }
        default:
            ChooseNextLeg();
            return;
    }
}
