/*
 * Keeps the owner turning on the spot between a straight look at the threat and random glances
 * around it. Fresh threat details reset the look through AimAtThreat, while Update counts down the
 * current glance and picks the next. Seeing the threat requests the defending state and finishes
 * the behaviour.
 */
#include "game/ai/goals/KX_AI_Behaviour_AN_Suspicious.h"

#include "engine/core/Tavik_Random.h"
#include "game/ai/KX_AI_CodeWidgets.h"
#include "game/ai/KX_AI_System.h"
#include "game/ai/KX_AI_Team_Message.h"
#include "game/ai/goals/KX_AI_Behaviour_Shared.h"

namespace {
// Uniform between the two limits: a draw of 0.5 gives 2 + 2 * 0.5 = 3 seconds.
float LookPeriod() {
    return KX_AI_Behaviour_AN_Suspicious::kLookPeriodMin +
           (KX_AI_Behaviour_AN_Suspicious::kLookPeriodMax - KX_AI_Behaviour_AN_Suspicious::kLookPeriodMin) *
               Tavik_Random::s_xSharedGenerator.GetUniformFloat();
}
}  // namespace

KX_AI_Behaviour_AN_Suspicious::KX_AI_Behaviour_AN_Suspicious(KX_AI_System* owner, void* parameter)
    : KX_AI_Behaviour(owner, KX_AI_BEHAVIOUR_AN_SUSPICIOUS) {
    m_pxGoal = m_pxOwner->GetActiveGoal();
    KX_AI_System* ai = m_pxOwner;
    if (m_pxGoal == nullptr ||
        !KX_AI_CodeWidgets::GetThreatDetails(ai, m_uThreatGuid, m_xThreatPosition, m_fThreatTimeStamp,
                                             m_bThreatVisible, m_fVisibleTime,
                                             static_cast<KX_AI_TM_SwitchState*>(parameter))) {
        m_bFinished = true;
        return;
    }
    AimAtThreat();
}

KX_AI_Behaviour_AN_Suspicious::~KX_AI_Behaviour_AN_Suspicious() { m_pxOwner->DeleteAllActions(); }

// A two-way exchange: a threat known by either guid takes the other, and any different threat is
// left alone.
void KX_AI_Behaviour_AN_Suspicious::SwitchAllGuidKnowledge(uint32_t a, uint32_t b) {
    if (m_uThreatGuid == a) {
        m_uThreatGuid = b;
    } else if (m_uThreatGuid == b) {
        m_uThreatGuid = a;
    }
}

void KX_AI_Behaviour_AN_Suspicious::AimAtThreat() {
    // Only the direction is kept, so it is measured again whenever the threat's details change.
    m_xThreatDirection = m_xThreatPosition - m_pxOwner->GetMovementSystem().GetPosition();
    m_xThreatDirection.Normalise();
    m_xLookDirection = m_xThreatDirection;
    m_fLookTimer = LookPeriod();
}

void KX_AI_Behaviour_AN_Suspicious::Update() {
    if (m_bFinished) {
        return;
    }
    KX_AI_System* ai = m_pxOwner;
    // New details cut the present glance short and bring the look back to the threat itself.
    if (KX_AI_CodeWidgets::UpdateThreatDetails(ai, m_uThreatGuid, m_xThreatPosition, m_fThreatTimeStamp,
                                               m_bThreatVisible, m_fVisibleTime)) {
        AimAtThreat();
    }
    if (m_bThreatVisible) {
        KX_AI_Behaviour_Shared::RequestState(*m_pxOwner, m_pxGoal, KX_AI_STATE_DEFENDING, m_uThreatGuid,
                                             m_xThreatPosition, KX_AI_ALERT_SIGHTING);
        m_bFinished = true;
    }
    if (m_fLookTimer > 0.0f) {
        m_fLookTimer -= m_pxOwner->GetAITimeSlice(KX_AI_TIMESCALE_BEHAVIOURS);
    } else {
        // Adding to the timer carries the overshoot over: at -0.1, a drawn period of 3 leaves 2.9.
        // The cone is taken round the threat's direction, not the last glance, so glances do not
        // drift away from it.
        m_fLookTimer += LookPeriod();
        m_xLookDirection = m_xThreatDirection.ChooseRandomDirectionInCone(kLookArcMax, 0.0f);
    }
    m_pxOwner->GetMovementSystem().RotateToDirection(m_xLookDirection, false);
}
