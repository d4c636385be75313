/*
 * Keeps an infantryman watching a threat from cover through a state machine driven by Update.
 * Startup reads the goal and the threat, then either claims a coverpoint and runs to it or
 * crouches on the spot. While the soldier is stationary, Update first refreshes the threat and may
 * ask for the defending state; then it advances the current state and finally turns the body. The
 * states share one timer, the claimed coverpoint index and the stepped-out flag, so a new
 * transition has to leave all three consistent.
 */
#include "game/ai/goals/KX_AI_Behaviour_IM_Suspicious.h"

#include "game/ai/KX_AI_Constants.h"
#include "game/ai/KX_AI_Location_System.h"
#include "game/ai/KX_AI_System.h"
#include "game/ai/goals/KX_AI_LTG_Soldier.h"

KX_AI_Behaviour_IM_Suspicious::KX_AI_Behaviour_IM_Suspicious(KX_AI_System* owner, void* parameter)
    : KX_AI_Behaviour_CoverWatch(owner, KX_AI_BEHAVIOUR_IM_SUSPICIOUS) {
    Startup(parameter);
}

KX_AI_Behaviour_IM_Suspicious::~KX_AI_Behaviour_IM_Suspicious() { CleanUp(); }

// Both the destructor and Restart come through here. The movement settings sit in the owner's
// movement system, not in this object, so they would otherwise carry over into whatever the
// soldier does next.
void KX_AI_Behaviour_IM_Suspicious::CleanUp() {
    ReleaseCoverpoint();
    KX_AI_Movement_System& movement = m_pxOwner->GetMovementSystem();
    movement.SetMovementMode(KX_AI_MOVE_WALK);
    movement.SetFlag(KX_AI_Movement_System::FLAG_FACE_TRAVEL, true);
    movement.SetFlag(KX_AI_Movement_System::FLAG_DIRECTIONAL_ANIMS, false);
    m_pxOwner->DeleteAllActions();
}

void KX_AI_Behaviour_IM_Suspicious::Restart(void* parameter) {
    // This has to come before Startup: the other way round it would release the coverpoint just
    // claimed and delete the new actions.
    CleanUp();
    Startup(parameter);
}

bool KX_AI_Behaviour_IM_Suspicious::SwitchToMovingToCover(int32_t index, bool checkRoute) {
    // The state changes only when the claim succeeds. On false the caller must pick a fallback
    // itself, and both callers choose crouching in the open.
    if (!ClaimCover(index, checkRoute)) {
        return false;
    }
    m_iState = STATE_RUNNING_TO_COVER;
    return true;
}

void KX_AI_Behaviour_IM_Suspicious::Startup(void* parameter) {
    m_bFinished = false;
    m_pxGoal = m_pxOwner->GetActiveGoal();
    // With no goal there is nobody to send a state request to; the finished flag makes Update
    // return at once.
    if (m_pxGoal == nullptr) {
        m_bFinished = true;
        return;
    }
    // The flag is read only from a soldier goal. With another kind of goal the member keeps its
    // earlier value, which starts as false.
    if (const auto* const soldier = dynamic_cast<const KX_AI_LTG_Soldier*>(m_pxGoal)) {
        m_bCameFromAttack = (soldier->GetFlags() & KX_AI_LTG_Soldier::FLAG_CAME_FROM_ATTACK) != 0;
    }
    if (!TakeThreat(parameter)) {
        m_bFinished = true;
        return;
    }
    AimAtThreat();
    const int index = m_pxOwner->GetTacticalSystem().GetNearestCoverFrom(
        m_xThreatPosition, KX_AI_Constants::fCOVER_SEARCH_DISTANCE, true, true);
    // A negative index means no cover was found, and the short circuit keeps it from being
    // claimed.
    if (index < 0 || !SwitchToMovingToCover(index, true)) {
        m_pxOwner->GetMovementSystem().SetCrouched(true);
        m_iState = STATE_CROUCHED_IN_OPEN;
    }
}

bool KX_AI_Behaviour_IM_Suspicious::Walk() {
    if (!StepToMoveTarget()) {
        return false;
    }
    m_pxOwner->GetMovementSystem().SetFlag(KX_AI_Movement_System::FLAG_DIRECTIONAL_ANIMS, false);
    return true;
}

void KX_AI_Behaviour_IM_Suspicious::Update() {
    if (m_bFinished) {
        return;
    }
    const float slice = m_pxOwner->GetAITimeSlice(KX_AI_TIMESCALE_BEHAVIOURS);
    KX_AI_Movement_System& movement = m_pxOwner->GetMovementSystem();
    CountDownShout(slice);
    // Only the three stationary states refresh the threat and can ask for defending. While running
    // or stepping, the soldier works with the threat position from the last refresh.
    if (m_iState == STATE_CROUCHED_IN_COVER || m_iState == STATE_STANDING || m_iState == STATE_CROUCHED_IN_OPEN) {
        RefreshThreat(kLineShout);
        if (m_bThreatVisible) {
            // A soldier that has come from an attack reacts to the first sight, without the delay
            // below.
            if (m_bCameFromAttack) {
                Speak(kLineSeen);
                Request(KX_AI_STATE_DEFENDING, KX_AI_ALERT_SIGHTING);
                return;
            }
            const float distance = movement.GetPosition().DistanceTo(m_xThreatPosition);
            // The time in view must exceed a delay that depends on the distance to the threat;
            // until then the soldier carries on with its state.
            if (m_fSeenTime > m_pxOwner->GetTacticalSystem().GetVisionDelayTime(distance)) {
                Speak(Draw() < 0.5f ? kLineTargetCall : kLineSeen);
                Request(KX_AI_STATE_DEFENDING, KX_AI_ALERT_SIGHTING);
                return;
            }
        }
    }
    // Looked up again on each update and possibly null, so the timed states test it before use.
    KX_AI_Coverpoint* const coverpoint = KX_AI_Location_System::GetCoverpointByIndex(m_iCoverpointIndex);
    switch (m_iState) {
        case STATE_RUNNING_TO_COVER: {
            bool in = false;
            bool finished = false;
            m_pxOwner->InAction(in, finished, KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0);
            if (finished) {
                m_pxOwner->DeleteAction(KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0);
                // Arrival starts the first 5 s watch; the timer is not touched during the run.
                m_fStateTimer = kWatchTime;
                m_iState = STATE_CROUCHED_IN_COVER;
            }
            break;
        }
        case STATE_CROUCHED_IN_COVER:
            LookAbout(slice);
            m_fStateTimer -= slice;
            if (m_fStateTimer > 0.0f) {
                break;
            }
            if (coverpoint == nullptr) {
                m_iCoverpointIndex = -1;
                m_iState = STATE_CROUCHED_IN_OPEN;
            } else if (coverpoint->ShouldEmerge()) {
                // Set for the short step only; Walk clears it again on arrival.
                movement.SetFlag(KX_AI_Movement_System::FLAG_DIRECTIONAL_ANIMS, true);
                m_xMoveTarget = coverpoint->GetBestEmergePointPosition(m_xThreatPosition);
                m_iState = STATE_STEPPING_OUT;
            } else {
                // At a coverpoint that needs no stepping out, the soldier alternates 5 s crouched
                // with 5 s standing.
                movement.SetCrouched(false);
                m_fStateTimer = kWatchTime;
                m_iState = STATE_STANDING;
            }
            break;
        case STATE_STANDING:
            LookAbout(slice);
            m_fStateTimer -= slice;
            if (m_fStateTimer > 0.0f) {
                break;
            }
            if (coverpoint == nullptr) {
                ReleaseCoverpoint();
                m_iState = STATE_CROUCHED_IN_OPEN;
            } else if (!coverpoint->ProvidesCoverFrom(m_xThreatPosition)) {
                // The threat has moved to where this coverpoint no longer shields from it. The
                // flag is cleared first, because it describes a step away from the old coverpoint
                // and would send the soldier stepping back at the new one.
                m_bSteppedOut = false;
                const int index = m_pxOwner->GetTacticalSystem().GetNearestCoverFrom(
                    m_xThreatPosition, KX_AI_Constants::fCOVER_SEARCH_DISTANCE, true, true);
                if (index < 0 || !SwitchToMovingToCover(index, true)) {
                    ReleaseCoverpoint();
                    m_iState = STATE_CROUCHED_IN_OPEN;
                }
            } else if (m_bSteppedOut) {
                // After a look from the emerge point, the way back is a walk to the coverpoint
                // itself.
                movement.SetFlag(KX_AI_Movement_System::FLAG_DIRECTIONAL_ANIMS, true);
                m_xMoveTarget = coverpoint->GetPosition();
                m_bSteppedOut = false;
                m_iState = STATE_STEPPING_BACK;
            } else {
                movement.SetCrouched(true);
                m_fStateTimer = kWatchTime;
                m_iState = STATE_CROUCHED_IN_COVER;
            }
            break;
        case STATE_STEPPING_OUT:
            if (Walk()) {
                m_bSteppedOut = true;
                m_fStateTimer = kWatchTime;
                m_iState = STATE_STANDING;
            }
            break;
        case STATE_STEPPING_BACK:
            if (Walk()) {
                m_bSteppedOut = false;
                m_fStateTimer = kWatchTime;
                m_iState = STATE_CROUCHED_IN_COVER;
            }
            break;
        // No timer leads out of this state; it lasts until a sighting brings a request or the
        // behaviour is restarted.
        case STATE_CROUCHED_IN_OPEN: LookAbout(slice); break;
        default: m_iState = STATE_CROUCHED_IN_OPEN; break;
    }
    // Tested again after the switch because the state may have just changed: a soldier that has
    // begun to run or step must not be turned towards its look direction.
    if (m_iState == STATE_CROUCHED_IN_COVER || m_iState == STATE_STANDING || m_iState == STATE_CROUCHED_IN_OPEN) {
        movement.RotateToDirection(m_xLookDirection, false);
    }
}
