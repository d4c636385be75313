/*
 * Keeps a gunner watchful after an alert: he runs to his preset gun, or without one to cover, or
 * else crouches where he is. Update refreshes the threat only while he is stationary, next decides
 * whether to ask the goal for another state, and then runs the current state's step. In cover a
 * timer moves him between crouching, standing up and stepping out. The destructor and Restart
 * share one clean-up, which frees the cover, the gun and the actions.
 */
#include "game/ai/goals/KX_AI_Behaviour_EM_Suspicious.h"

#include "game/ai/KX_AI_Action_GetToPointOrient.h"
#include "game/ai/KX_AI_Constants.h"
#include "game/ai/KX_AI_Location_System.h"
#include "game/ai/KX_AI_System.h"
#include "game/ai/goals/KX_AI_Behaviour_Shared.h"
#include "game/ai/goals/KX_AI_LTG_Emplacementman.h"
#include "game/machines/KX_ServerEntity_GunEmplacement.h"

KX_AI_Behaviour_EM_Suspicious::KX_AI_Behaviour_EM_Suspicious(KX_AI_System* owner, void* parameter)
    : KX_AI_Behaviour_CoverWatch(owner, KX_AI_BEHAVIOUR_EM_SUSPICIOUS) {
    Startup(parameter);
}

KX_AI_Behaviour_EM_Suspicious::~KX_AI_Behaviour_EM_Suspicious() { CleanUp(); }

void KX_AI_Behaviour_EM_Suspicious::Restart(void* parameter) {
    // Must precede Startup, which overwrites the gun's guid and may claim another coverpoint.
    CleanUp();
    Startup(parameter);
}

void KX_AI_Behaviour_EM_Suspicious::CleanUp() {
    ReleaseCoverpoint();
    KX_AI_System& ai = *m_pxOwner;
    if (KX_ServerEntity_TakeFocusObject* const emplacement = KX_ServerEntity_TakeFocusObject::FindEntity(m_uEmplacementGuid)) {
        emplacement->SetPendingUserGuid(999);
        // Reaching the gun does not take its focus here, so it is returned only if this gunner
        // turns out to hold it.
        if (emplacement->GetTakeFocusGuid() == ai.GetGuid()) {
            emplacement->Use(ai.GetGuid());
            emplacement->ReturnFocus(ai.GetGuid());
        }
    }
    // Also for a gun that has gone or been taken over: the manager's link to it ends here.
    ai.GetWeaponManager().FinishedWithGunEmplacement(m_uEmplacementGuid);
    m_uEmplacementGuid = 999;
    KX_AI_Movement_System& movement = ai.GetMovementSystem();
    movement.SetMovementMode(KX_AI_MOVE_WALK);
    movement.SetFlag(KX_AI_Movement_System::FLAG_FACE_TRAVEL, true);
    ai.DeleteAllActions();
}

void KX_AI_Behaviour_EM_Suspicious::Startup(void* parameter) {
    m_pxGoal = m_pxOwner->GetActiveGoal();
    if (m_pxGoal == nullptr) {
        m_bFinished = true;
        return;
    }
    // Remembers whether the goal was defending before; if so, Update answers a sighting without
    // the vision delay. A goal of another type leaves the flag as it was.
    if (const auto* const goal = dynamic_cast<const KX_AI_LTG_Emplacementman*>(m_pxGoal)) {
        m_bCameFromDefending = goal->GetCameFromDefending();
    }
    // The threat has to be known before a place is chosen, since the cover search works from its
    // position.
    if (!TakeThreat(parameter)) {
        m_bFinished = true;
        return;
    }
    AimAtThreat();
    if (KX_ServerEntity_GunEmplacement* const gun = m_pxOwner->GetTacticalSystem().GetPresetEmplacement()) {
        m_pxOwner->GetMovementSystem().SetMovementMode(KX_AI_MOVE_RUN);
        KX_AI_PointAndFacing place;
        KX_AI_LTG_Emplacementman::UsePlace(*gun, place);
        m_pxOwner->CreateAction(KX_AI_ACTION_GET_TO_POINT_ORIENT, KX_AI_SLOT_0, &place);
        m_uEmplacementGuid = gun->GetGuid();
        m_iState = STATE_GOING_TO_GUN;
        return;
    }
    MoveToNearestCover();
}

// False means he stays and crouches, either because the search gave a negative index or because
// the claim failed.
bool KX_AI_Behaviour_EM_Suspicious::MoveToNearestCover() {
    const int index =
        m_pxOwner->GetTacticalSystem().GetNearestCoverFrom(m_xThreatPosition, kCoverSearchRange, true, true);
    if (index >= 0 && SwitchToMovingToCover(index, true)) {
        return true;
    }
    m_pxOwner->GetMovementSystem().SetCrouched(true);
    m_iState = STATE_CROUCHED_IN_PLACE;
    return false;
}

// The state changes only after a successful claim, so on failure the caller decides what he does
// instead.
bool KX_AI_Behaviour_EM_Suspicious::SwitchToMovingToCover(int32_t index, bool testRoute) {
    if (!ClaimCover(index, testRoute)) {
        return false;
    }
    m_iState = STATE_MOVING_TO_COVER;
    return true;
}

void KX_AI_Behaviour_EM_Suspicious::WatchThreat(float slice) {
    LookAbout(slice);
    m_pxOwner->GetMovementSystem().RotateToDirection(m_xLookDirection, false);
}

void KX_AI_Behaviour_EM_Suspicious::Update() {
    if (m_bFinished) {
        return;
    }
    const float slice = m_pxOwner->GetAITimeSlice(KX_AI_TIMESCALE_BEHAVIOURS);
    KX_AI_Movement_System& movement = m_pxOwner->GetMovementSystem();
    CountDownShout(slice);
    // While on the move the threat details stand as last refreshed.
    const bool watching = m_iState == STATE_IN_COVER_CROUCHED || m_iState == STATE_IN_COVER_STANDING ||
                          m_iState == STATE_AT_GUN || m_iState == STATE_CROUCHED_IN_PLACE;
    // Stays false on the move, so a walk is not cut short by the distance test below.
    bool news = false;
    if (watching) {
        news = RefreshThreat(kSpeechShout);
    }
    const Tavik_Vector_3 own = movement.GetPosition();
    const Tavik_Vector_3 toThreat = m_xThreatPosition - own;
    const float distance = toThreat.Length();
    if (news && !m_bFinished) {
        // The limit depends on the side. Facing (0, 0, 1) with the threat at (3, 0, -4) from him,
        // the dot product is -4, so the distance of 5 is held against the back limit. Exactly
        // sideways counts as behind.
        const bool ahead = toThreat.Dot(movement.GetOrientation().GetColumn(2)) > 0.0f;
        if (distance < (ahead ? KX_AI_Constants::fLEAVE_EMPL_FORWARD_DISTANCE : KX_AI_Constants::fLEAVE_EMPL_BACK_DISTANCE)) {
            Request(KX_AI_STATE_INVESTIGATE, KX_AI_ALERT_GUNFIRE);
        }
    }
    if (m_bThreatVisible && !m_bFinished) {
        // After defending, a sighting is enough. Otherwise the threat must have been seen for
        // longer than the delay for its distance, and the request is to defend from the gun but to
        // attack from anywhere else.
        if (m_bCameFromDefending) {
            Speak(Draw() < 0.5f ? kSpeechTargetCall : kSpeechSeen);
            Request(KX_AI_STATE_DEFENDING, KX_AI_ALERT_SIGHTING);
        } else if (m_fSeenTime > m_pxOwner->GetTacticalSystem().GetVisionDelayTime(distance)) {
            Speak(Draw() < 0.5f ? kSpeechTargetCall : kSpeechSeen);
            Request(m_iState == STATE_AT_GUN ? KX_AI_STATE_DEFENDING : KX_AI_STATE_ATTACK, KX_AI_ALERT_SIGHTING);
        }
    }

    // Looked up afresh on each update and possibly null, so both cover states test it before use.
    KX_AI_Coverpoint* const coverpoint = KX_AI_Location_System::GetCoverpointByIndex(m_iCoverpointIndex);
    switch (m_iState) {
        case STATE_NOT_STARTED: m_iState = STATE_CROUCHED_IN_PLACE; break;
        case STATE_GOING_TO_GUN:
            if (KX_AI_Behaviour_Shared::ActionFinished(*m_pxOwner, KX_AI_ACTION_GET_TO_POINT_ORIENT)) {
                m_pxOwner->DeleteAction(KX_AI_ACTION_GET_TO_POINT_ORIENT, KX_AI_SLOT_0);
                m_iState = STATE_AT_GUN;
            }
            break;
        case STATE_MOVING_TO_COVER:
            if (KX_AI_Behaviour_Shared::ActionFinished(*m_pxOwner, KX_AI_ACTION_GET_TO_POINT)) {
                m_pxOwner->DeleteAction(KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0);
                m_fCoverTimer = kCoverTime;
                m_iState = STATE_IN_COVER_CROUCHED;
            }
            break;
        // When the timer runs out he steps out if the cover calls for it, and otherwise stands up
        // on the spot. If the coverpoint is gone he carries on without one.
        case STATE_IN_COVER_CROUCHED:
            WatchThreat(slice);
            m_fCoverTimer -= slice;
            if (m_fCoverTimer > 0.0f) {
                break;
            }
            if (coverpoint == nullptr) {
                m_iCoverpointIndex = -1;
                m_iState = STATE_CROUCHED_IN_PLACE;
            } else if (coverpoint->ShouldEmerge()) {
                m_xMoveTarget = coverpoint->GetBestEmergePointPosition(m_xThreatPosition);
                m_iState = STATE_STEPPING_OUT;
            } else {
                movement.SetCrouched(false);
                m_fCoverTimer = kCoverTime;
                m_iState = STATE_IN_COVER_STANDING;
            }
            break;
        // Checks first that the cover still shields him, since the threat may have moved. Only
        // then does he walk back, if he had stepped out, or crouch again.
        case STATE_IN_COVER_STANDING:
            WatchThreat(slice);
            m_fCoverTimer -= slice;
            if (m_fCoverTimer > 0.0f) {
                break;
            }
            if (coverpoint == nullptr) {
                ReleaseCoverpoint();
                m_iState = STATE_CROUCHED_IN_PLACE;
            } else if (!coverpoint->ProvidesCoverFrom(m_xThreatPosition)) {
                // The old spot beside the cover no longer matters once he leaves that cover, so
                // the mark is dropped before the search.
                m_bSteppedOut = false;
                const int index = m_pxOwner->GetTacticalSystem().GetNearestCoverFrom(m_xThreatPosition,
                                                                                     kCoverSearchRange, true, true);
                if (index < 0 || !SwitchToMovingToCover(index, true)) {
                    ReleaseCoverpoint();
                    m_iState = STATE_CROUCHED_IN_PLACE;
                }
            } else if (m_bSteppedOut) {
                m_bSteppedOut = false;
                m_xMoveTarget = coverpoint->GetPosition();
                m_iState = STATE_GOING_BACK;
            } else {
                movement.SetCrouched(true);
                m_fCoverTimer = kCoverTime;
                m_iState = STATE_IN_COVER_CROUCHED;
            }
            break;
        case STATE_STEPPING_OUT:
            if (StepToMoveTarget()) {
                // Tells the standing state to lead him back to the coverpoint instead of crouching
                // him out here.
                m_bSteppedOut = true;
                m_fCoverTimer = kCoverTime;
                m_iState = STATE_IN_COVER_STANDING;
            }
            break;
        case STATE_GOING_BACK:
            if (StepToMoveTarget()) {
                m_bSteppedOut = true;
                m_fCoverTimer = kCoverTime;
                m_iState = STATE_IN_COVER_CROUCHED;
            }
            break;
        case STATE_AT_GUN: WatchThreat(slice); break;
        case STATE_CROUCHED_IN_PLACE:
            WatchThreat(slice);
            // Searches again only on fresh news, not on every update. If the claim fails he stays
            // crouched where he is.
            if (news) {
                const int index =
                    m_pxOwner->GetTacticalSystem().GetNearestCoverFrom(m_xThreatPosition, kCoverSearchRange, true, true);
                if (index >= 0) {
                    SwitchToMovingToCover(index, true);
                }
            }
            break;
        default: break;
    }
}
