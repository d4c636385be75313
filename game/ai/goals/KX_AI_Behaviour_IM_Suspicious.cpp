#include "game/ai/goals/KX_AI_Behaviour_IM_Suspicious.h"

#include "engine/core/Tavik_Random.h"
#include "game/actors/KX_ServerActor_NPC.h"
#include "game/ai/KX_AI_CodeWidgets.h"
#include "game/ai/KX_AI_Constants.h"
#include "game/ai/KX_AI_Location_System.h"
#include "game/ai/KX_AI_System.h"
#include "game/ai/KX_AI_Team_Message.h"
#include "game/ai/goals/KX_AI_LTG_Soldier.h"

namespace {
float Draw() { return Tavik_Random::s_xSharedGenerator.GetUniformFloat(); }

void SpeakAs(KX_AI_System& ai, uint32_t category) {
    if (KX_ServerActor_NPC* const npc = ai.GetOwnerNPC()) {
        npc->Speak(category);
    }
}
}  // namespace

KX_AI_Behaviour_IM_Suspicious::KX_AI_Behaviour_IM_Suspicious(KX_AI_System* owner, void* parameter)
    : KX_AI_Behaviour(owner, KX_AI_BEHAVIOUR_IM_SUSPICIOUS) {
    Startup(parameter);
}

KX_AI_Behaviour_IM_Suspicious::~KX_AI_Behaviour_IM_Suspicious() { CleanUp(); }

void KX_AI_Behaviour_IM_Suspicious::CleanUp() {
    ReleaseCoverpoint();
    KX_AI_Movement_System& movement = m_pxOwner->GetMovementSystem();
    movement.SetMovementMode(KX_AI_MOVE_WALK);
    movement.SetFlag(KX_AI_Movement_System::FLAG_FACE_TRAVEL, true);
    movement.SetFlag(KX_AI_Movement_System::FLAG_DIRECTIONAL_ANIMS, false);
    m_pxOwner->DeleteAllActions();
}

void KX_AI_Behaviour_IM_Suspicious::Restart(void* parameter) {
    CleanUp();
    Startup(parameter);
}

void KX_AI_Behaviour_IM_Suspicious::SwitchAllGuidKnowledge(uint32_t a, uint32_t b) {
    if (m_uThreatGuid == a) {
        m_uThreatGuid = b;
    } else if (m_uThreatGuid == b) {
        m_uThreatGuid = a;
    }
}

void KX_AI_Behaviour_IM_Suspicious::ReleaseCoverpoint() {
    if (KX_AI_Coverpoint* const coverpoint = KX_AI_Location_System::GetCoverpointByIndex(m_iCoverpointIndex)) {
        coverpoint->SetOccupied(false);
    }
    m_iCoverpointIndex = -1;
    m_xMoveTarget = Tavik_Vector_3();
    m_bExposed = false;
}

bool KX_AI_Behaviour_IM_Suspicious::SwitchToMovingToCover(int32_t index, bool checkRoute) {
    KX_AI_Coverpoint* const coverpoint = KX_AI_Location_System::GetCoverpointByIndex(index);
    if (coverpoint == nullptr) {
        return false;
    }
    ReleaseCoverpoint();
    m_iCoverpointIndex = index;
    coverpoint->SetOccupied(true);
    KX_AI_Movement_System& movement = m_pxOwner->GetMovementSystem();
    movement.SetMovementMode(coverpoint->IsLowCover() ? KX_AI_MOVE_CROUCH_RUN : KX_AI_MOVE_RUN);
    Tavik_Vector_3 target = coverpoint->GetPosition();
    m_pxOwner->CreateAction(KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0, &target);
    if (!checkRoute || movement.GetIsRouteGoodQuality(m_xThreatPosition, true)) {
        m_iState = STATE_RUNNING_TO_COVER;
        return true;
    }
    m_pxOwner->DeleteAction(KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0);
    ReleaseCoverpoint();
    return false;
}

void KX_AI_Behaviour_IM_Suspicious::AimAtThreat() {
    m_xThreatDirection = m_xThreatPosition - m_pxOwner->GetMovementSystem().GetPosition();
    m_xThreatDirection.Normalise();
    m_xLookDirection = m_xThreatDirection;
    m_fLookTimer = 2.0f + 2.0f * Draw();
}

void KX_AI_Behaviour_IM_Suspicious::Startup(void* parameter) {
    m_bFinished = false;
    m_pxGoal = m_pxOwner->GetActiveGoal();
    if (m_pxGoal == nullptr) {
        m_bFinished = true;
        return;
    }
    if (const auto* const soldier = dynamic_cast<const KX_AI_LTG_Soldier*>(m_pxGoal)) {
        m_bCameFromAttack = (soldier->GetFlags() & KX_AI_LTG_Soldier::FLAG_CAME_FROM_ATTACK) != 0;
    }
    KX_AI_System* ai = m_pxOwner;
    if (!KX_AI_CodeWidgets::GetThreatDetails(ai, m_uThreatGuid, m_xThreatPosition, m_fThreatTimeStamp,
                                             m_bThreatVisible, m_fVisibleTime,
                                             static_cast<KX_AI_TM_SwitchState*>(parameter))) {
        m_bFinished = true;
        return;
    }
    AimAtThreat();
    const int index = m_pxOwner->GetTacticalSystem().GetNearestCoverFrom(
        m_xThreatPosition, KX_AI_Constants::fCOVER_SEARCH_DISTANCE, true, true);
    if (index < 0 || !SwitchToMovingToCover(index, true)) {
        m_pxOwner->GetMovementSystem().SetCrouched(true);
        m_iState = STATE_CROUCHED_IN_OPEN;
    }
}

void KX_AI_Behaviour_IM_Suspicious::Look() {
    const float slice = m_pxOwner->GetAITimeSlice(KX_AI_TIMESCALE_BEHAVIOURS);
    if (m_fLookTimer > 0.0f) {
        m_fLookTimer -= slice;
    } else {
        m_fLookTimer += 2.0f + 2.0f * Draw();
        m_xLookDirection = m_xThreatDirection.ChooseRandomDirectionInCone(0.7853982f, 0.0f);
    }
}

void KX_AI_Behaviour_IM_Suspicious::AskToDefend() {
    if (m_pxGoal != nullptr) {
        KX_AI_TM_StateRequest request;
        request.m_uSenderGuid = m_pxOwner->GetGuid();
        request.m_eState = KX_AI_STATE_DEFENDING;
        request.m_uTargetGuid = m_uThreatGuid;
        request.m_xPosition = m_xThreatPosition;
        request.m_eAlertSource = KX_AI_ALERT_SIGHTING;
        m_pxGoal->RequestStateChange(request);
    }
    m_bFinished = true;
}

bool KX_AI_Behaviour_IM_Suspicious::Walk() {
    KX_AI_Movement_System& movement = m_pxOwner->GetMovementSystem();
    const Tavik_Vector_3 own = movement.GetPosition();
    const int result = movement.MoveInDirection(m_xMoveTarget - own, true);
    if (result != KX_AI_MOVE_MOVING || own.SqdDistanceTo(m_xMoveTarget) < KX_AI_Constants::fCLOSE_ENOUGH_DIST_SQ) {
        movement.StandStill();
        movement.SetFlag(KX_AI_Movement_System::FLAG_DIRECTIONAL_ANIMS, false);
        return true;
    }
    return false;
}

void KX_AI_Behaviour_IM_Suspicious::Update() {
    if (m_bFinished) {
        return;
    }
    const float slice = m_pxOwner->GetAITimeSlice(KX_AI_TIMESCALE_BEHAVIOURS);
    KX_AI_Movement_System& movement = m_pxOwner->GetMovementSystem();
    if (m_fShoutPause > 0.0f) {
        m_fShoutPause -= slice;
    }
    if (m_iState == STATE_CROUCHED_IN_COVER || m_iState == STATE_STANDING || m_iState == STATE_CROUCHED_IN_OPEN) {
        KX_AI_System* ai = m_pxOwner;
        if (KX_AI_CodeWidgets::UpdateThreatDetails(ai, m_uThreatGuid, m_xThreatPosition, m_fThreatTimeStamp,
                                                   m_bThreatVisible, m_fVisibleTime)) {
            if (m_fShoutPause <= 0.0f) {
                m_fShoutPause = KX_AI_Constants::fINVESTIGATING_SHOUT_PAUSE_MIN +
                                (KX_AI_Constants::fINVESTIGATING_SHOUT_PAUSE_MAX -
                                 KX_AI_Constants::fINVESTIGATING_SHOUT_PAUSE_MIN) * Draw();
                SpeakAs(*m_pxOwner, kLineShout);
            }
            AimAtThreat();
        }
        if (m_bThreatVisible) {
            if (m_bCameFromAttack) {
                SpeakAs(*m_pxOwner, kLineSeen);
                AskToDefend();
                return;
            }
            const float distance = movement.GetPosition().DistanceTo(m_xThreatPosition);
            if (m_fVisibleTime > m_pxOwner->GetTacticalSystem().GetVisionDelayTime(distance)) {
                SpeakAs(*m_pxOwner, Draw() < 0.5f ? kLineTargetCall : kLineSeen);
                AskToDefend();
                return;
            }
        }
    }
    KX_AI_Coverpoint* const coverpoint = KX_AI_Location_System::GetCoverpointByIndex(m_iCoverpointIndex);
    switch (m_iState) {
        case STATE_RUNNING_TO_COVER: {
            bool in = false;
            bool finished = false;
            m_pxOwner->InAction(in, finished, KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0);
            if (finished) {
                m_pxOwner->DeleteAction(KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0);
                m_fStateTimer = kWatchTime;
                m_iState = STATE_CROUCHED_IN_COVER;
            }
            break;
        }
        case STATE_CROUCHED_IN_COVER:
            Look();
            m_fStateTimer -= slice;
            if (m_fStateTimer > 0.0f) {
                break;
            }
            if (coverpoint == nullptr) {
                m_iCoverpointIndex = -1;
                m_iState = STATE_CROUCHED_IN_OPEN;
            } else if (coverpoint->ShouldEmerge()) {
                movement.SetFlag(KX_AI_Movement_System::FLAG_DIRECTIONAL_ANIMS, true);
                m_xMoveTarget = coverpoint->GetBestEmergePointPosition(m_xThreatPosition);
                m_iState = STATE_STEPPING_OUT;
            } else {
                movement.SetCrouched(false);
                m_fStateTimer = kWatchTime;
                m_iState = STATE_STANDING;
            }
            break;
        case STATE_STANDING:
            Look();
            m_fStateTimer -= slice;
            if (m_fStateTimer > 0.0f) {
                break;
            }
            if (coverpoint == nullptr) {
                ReleaseCoverpoint();
                m_iState = STATE_CROUCHED_IN_OPEN;
            } else if (!coverpoint->ProvidesCoverFrom(m_xThreatPosition)) {
                m_bExposed = false;
                const int index = m_pxOwner->GetTacticalSystem().GetNearestCoverFrom(
                    m_xThreatPosition, KX_AI_Constants::fCOVER_SEARCH_DISTANCE, true, true);
                if (index < 0 || !SwitchToMovingToCover(index, true)) {
                    ReleaseCoverpoint();
                    m_iState = STATE_CROUCHED_IN_OPEN;
                }
            } else if (m_bExposed) {
                movement.SetFlag(KX_AI_Movement_System::FLAG_DIRECTIONAL_ANIMS, true);
                m_xMoveTarget = coverpoint->GetPosition();
                m_bExposed = false;
                m_iState = STATE_STEPPING_BACK;
            } else {
                movement.SetCrouched(true);
                m_fStateTimer = kWatchTime;
                m_iState = STATE_CROUCHED_IN_COVER;
            }
            break;
        case STATE_STEPPING_OUT:
            if (Walk()) {
                m_bExposed = true;
                m_fStateTimer = kWatchTime;
                m_iState = STATE_STANDING;
            }
            break;
        case STATE_STEPPING_BACK:
            if (Walk()) {
                m_bExposed = false;
                m_fStateTimer = kWatchTime;
                m_iState = STATE_CROUCHED_IN_COVER;
            }
            break;
        case STATE_CROUCHED_IN_OPEN: Look(); break;
        default: m_iState = STATE_CROUCHED_IN_OPEN; break;
    }
    if (m_iState == STATE_CROUCHED_IN_COVER || m_iState == STATE_STANDING || m_iState == STATE_CROUCHED_IN_OPEN) {
        movement.RotateToDirection(m_xLookDirection, false);
    }
}
