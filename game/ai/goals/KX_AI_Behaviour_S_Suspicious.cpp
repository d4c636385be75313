/*
 * A threat report, from the switch message or from the regular refresh in Update, goes through
 * FaceThreat, which centres the look direction on the threat and restarts the glance timer.
 * Between reports Update turns the owner to random glances around that centre. The behaviour ends
 * itself by setting m_bFinished, either in the constructor when goal or threat is missing, or
 * after its request has gone to the goal.
 */
#include "game/ai/goals/KX_AI_Behaviour_S_Suspicious.h"

#include "engine/core/Tavik_Random.h"
#include "game/ai/KX_AI_CodeWidgets.h"
#include "game/ai/KX_AI_System.h"
#include "game/ai/KX_AI_Team_Message.h"
#include "game/ai/goals/KX_AI_LTG_Soldier.h"

KX_AI_Behaviour_S_Suspicious::KX_AI_Behaviour_S_Suspicious(KX_AI_System* owner, void* parameter)
    : KX_AI_Behaviour(owner, KX_AI_BEHAVIOUR_S_SUSPICIOUS) {
    m_pxGoal = m_pxOwner->GetActiveGoal();
    if (m_pxGoal == nullptr) {
        m_bFinished = true;
        return;
    }
    if (const auto* const soldier = dynamic_cast<const KX_AI_LTG_Soldier*>(m_pxGoal)) {
        // Read once here and not again in Restart, so a behaviour that is restarted keeps the
        // reaction it began with.
        m_bReactAtOnce = (soldier->GetFlags() & KX_AI_LTG_Soldier::FLAG_CAME_FROM_ATTACK) != 0;
    }
    KX_AI_System* ai = m_pxOwner;
    if (parameter == nullptr ||
        !KX_AI_CodeWidgets::GetThreatDetails(ai, m_uThreatGuid, m_xThreatPosition, m_fThreatTime, m_bThreatVisible,
                                             m_fVisibleTime, static_cast<KX_AI_TM_SwitchState*>(parameter))) {
        m_bFinished = true;
        return;
    }
    FaceThreat();
}

KX_AI_Behaviour_S_Suspicious::~KX_AI_Behaviour_S_Suspicious() {
    KX_AI_Movement_System& movement = m_pxOwner->GetMovementSystem();
    movement.SetMovementMode(KX_AI_MOVE_WALK);
    movement.SetFlag(KX_AI_Movement_System::FLAG_FACE_TRAVEL, true);
    m_pxOwner->DeleteAllActions();
}

// Unlike in the constructor, a message without usable threat details does not finish the
// behaviour; the glancing simply goes on with its timer.
void KX_AI_Behaviour_S_Suspicious::Restart(void* parameter) {
    KX_AI_System* ai = m_pxOwner;
    if (parameter == nullptr ||
        !KX_AI_CodeWidgets::GetThreatDetails(ai, m_uThreatGuid, m_xThreatPosition, m_fThreatTime, m_bThreatVisible,
                                             m_fVisibleTime, static_cast<KX_AI_TM_SwitchState*>(parameter))) {
        return;
    }
    FaceThreat();
}

void KX_AI_Behaviour_S_Suspicious::FaceThreat() {
    const Tavik_Vector_3 offset = m_xThreatPosition - m_pxOwner->GetMovementSystem().GetPosition();
    const float length = offset.Length();
    // A threat at the owner's own position gives no direction, so the previous one is kept and a
    // division by zero avoided.
    if (length > 0.0f) {
        m_xLookDirection = offset * (1.0f / length);
    }
    m_xGlanceDirection = m_xLookDirection;
    m_fLookTimer = KX_AI_Tactical_System::s_fAngleLookPeriodMin +
                   (KX_AI_Tactical_System::s_fAngleLookPeriodMax - KX_AI_Tactical_System::s_fAngleLookPeriodMin) *
                       Tavik_Random::s_xSharedGenerator.GetUniformFloat();
    m_pxOwner->GetMovementSystem().SetCrouched(true);
    m_iState = STATE_WATCHING;
}

// Exchanges the two GUIDs; the else keeps a GUID just changed to b from being turned back into a.
void KX_AI_Behaviour_S_Suspicious::SwitchAllGuidKnowledge(uint32_t a, uint32_t b) {
    if (m_uThreatGuid == a) {
        m_uThreatGuid = b;
    } else if (m_uThreatGuid == b) {
        m_uThreatGuid = a;
    }
}

void KX_AI_Behaviour_S_Suspicious::Update() {
    if (m_bFinished) {
        return;
    }
    KX_AI_System* ai = m_pxOwner;
    // Each reported change recentres the look and restarts the timer, so random glances come only
    // while the threat's details stay unchanged.
    if (KX_AI_CodeWidgets::UpdateThreatDetails(ai, m_uThreatGuid, m_xThreatPosition, m_fThreatTime, m_bThreatVisible,
                                               m_fVisibleTime)) {
        FaceThreat();
    }
    KX_AI_Movement_System& movement = m_pxOwner->GetMovementSystem();
    if (m_bThreatVisible) {
        const float distance = movement.GetPosition().DistanceTo(m_xThreatPosition);
        // The delay depends on the present distance, so the time in sight needed can change from
        // one update to the next as the threat moves.
        if (m_bReactAtOnce || m_fVisibleTime > m_pxOwner->GetTacticalSystem().GetVisionDelayTime(distance)) {
            KX_AI_TM_StateRequest request;
            request.m_uSenderGuid = m_pxOwner->GetGuid();
            request.m_eState = KX_AI_STATE_DEFENDING;
            request.m_uTargetGuid = m_uThreatGuid;
            request.m_xPosition = m_xThreatPosition;
            request.m_eAlertSource = KX_AI_ALERT_SIGHTING;
            m_pxGoal->RequestStateChange(request);
            m_bFinished = true;
            return;
        }
    }
    if (m_iState == STATE_WATCHING) {
        if (m_fLookTimer > 0.0f) {
            m_fLookTimer -= m_pxOwner->GetAITimeSlice(KX_AI_TIMESCALE_BEHAVIOURS);
        } else {
            // The next glance keeps the rhythm: the period is added, not restarted.
            m_fLookTimer += kGlancePeriod + kGlancePeriod * Tavik_Random::s_xSharedGenerator.GetUniformFloat();
            // The cone is taken around the look direction and not around the last glance, so
            // successive glances cannot drift away from the threat.
            m_xGlanceDirection =
                m_xLookDirection.ChooseRandomDirectionInCone(KX_AI_Tactical_System::s_fAngleLookArcMax, 0.0f);
        }
        movement.RotateToDirection(m_xGlanceDirection, false);
    }
}
