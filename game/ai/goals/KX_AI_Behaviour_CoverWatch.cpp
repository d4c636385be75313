/*
 * Supplies the steps from which a cover-watching behaviour builds its update. TakeThreat or
 * RefreshThreat fills the threat fields that ClaimCover, AimAtThreat and Request read, so a threat
 * has to be taken first. At most one coverpoint is held at a time: m_iCoverpointIndex names it, -1
 * means none, and its occupied mark is set and cleared here.
 */
#include "game/ai/goals/KX_AI_Behaviour_CoverWatch.h"

#include "engine/core/Tavik_Random.h"
#include "game/actors/KX_ServerActor_NPC.h"
#include "game/ai/KX_AI_CodeWidgets.h"
#include "game/ai/KX_AI_Constants.h"
#include "game/ai/KX_AI_Location_System.h"
#include "game/ai/KX_AI_System.h"
#include "game/ai/KX_AI_Team_Message.h"
#include "game/ai/goals/KX_AI_Behaviour_Shared.h"

float KX_AI_Behaviour_CoverWatch::Draw() { return Tavik_Random::s_xSharedGenerator.GetUniformFloat(); }

// A draw of 0.25 gives 2 + 2 * 0.25 = 2.5 s.
float KX_AI_Behaviour_CoverWatch::LookPeriod() { return kLookPeriodMin + (kLookPeriodMax - kLookPeriodMin) * Draw(); }

void KX_AI_Behaviour_CoverWatch::Speak(uint32_t category) {
    if (KX_ServerActor_NPC* const npc = m_pxOwner->GetOwnerNPC()) {
        npc->Speak(category);
    }
}

void KX_AI_Behaviour_CoverWatch::SwitchAllGuidKnowledge(uint32_t a, uint32_t b) {
    if (m_uThreatGuid == a) {
        m_uThreatGuid = b;
    } else if (m_uThreatGuid == b) {
        m_uThreatGuid = a;
    }
}

bool KX_AI_Behaviour_CoverWatch::TakeThreat(void* parameter) {
    KX_AI_System* ai = m_pxOwner;
    return KX_AI_CodeWidgets::GetThreatDetails(ai, m_uThreatGuid, m_xThreatPosition, m_fThreatTimeStamp,
                                               m_bThreatVisible, m_fSeenTime,
                                               static_cast<KX_AI_TM_SwitchState*>(parameter));
}

bool KX_AI_Behaviour_CoverWatch::RefreshThreat(uint32_t shoutCategory) {
    KX_AI_System* ai = m_pxOwner;
    if (!KX_AI_CodeWidgets::UpdateThreatDetails(ai, m_uThreatGuid, m_xThreatPosition, m_fThreatTimeStamp,
                                                m_bThreatVisible, m_fSeenTime)) {
        return false;
    }
    // The pause restarts only when a shout is made, while the aim below is renewed on all news.
    // The timer falls only in CountDownShout, so a behaviour that does not call that shouts once
    // and then stays silent.
    if (m_fShoutTimer <= 0.0f) {
        m_fShoutTimer = KX_AI_Constants::fINVESTIGATING_SHOUT_PAUSE_MIN +
                        (KX_AI_Constants::fINVESTIGATING_SHOUT_PAUSE_MAX -
                         KX_AI_Constants::fINVESTIGATING_SHOUT_PAUSE_MIN) * Draw();
        Speak(shoutCategory);
    }
    AimAtThreat();
    return true;
}

void KX_AI_Behaviour_CoverWatch::CountDownShout(float slice) {
    if (m_fShoutTimer > 0.0f) {
        m_fShoutTimer -= slice;
    }
}

void KX_AI_Behaviour_CoverWatch::Request(uint32_t state, uint32_t alertSource) {
    KX_AI_Behaviour_Shared::RequestState(*m_pxOwner, m_pxGoal, state, m_uThreatGuid, m_xThreatPosition, alertSource);
    m_bFinished = true;
}

void KX_AI_Behaviour_CoverWatch::ReleaseCoverpoint() {
    // Also reached with nothing claimed, when the index is -1; it relies on the lookup giving null
    // for that.
    if (KX_AI_Coverpoint* const coverpoint = KX_AI_Location_System::GetCoverpointByIndex(m_iCoverpointIndex)) {
        coverpoint->SetOccupied(false);
    }
    m_iCoverpointIndex = -1;
    m_xMoveTarget = Tavik_Vector_3();
    m_bSteppedOut = false;
}

bool KX_AI_Behaviour_CoverWatch::ClaimCover(int32_t index, bool testRoute) {
    KX_AI_Coverpoint* const coverpoint = KX_AI_Location_System::GetCoverpointByIndex(index);
    if (coverpoint == nullptr) {
        return false;
    }
    // Comes after the lookup, so a bad index leaves the present claim alone, and before the new
    // claim, so that claiming the coverpoint already held does not end with it marked free.
    ReleaseCoverpoint();
    m_iCoverpointIndex = index;
    coverpoint->SetOccupied(true);
    KX_AI_Movement_System& movement = m_pxOwner->GetMovementSystem();
    movement.SetMovementMode(coverpoint->IsLowCover() ? KX_AI_MOVE_CROUCH_RUN : KX_AI_MOVE_RUN);
    Tavik_Vector_3 target = coverpoint->GetPosition();
    m_pxOwner->CreateAction(KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0, &target);
    // The walk has to exist before its route can be rated. A poor route undoes the walk and the
    // claim, but the coverpoint held before is not taken back.
    if (testRoute && !movement.GetIsRouteGoodQuality(m_xThreatPosition, true)) {
        m_pxOwner->DeleteAction(KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0);
        ReleaseCoverpoint();
        return false;
    }
    return true;
}

void KX_AI_Behaviour_CoverWatch::AimAtThreat() {
    m_xThreatDirection = m_xThreatPosition - m_pxOwner->GetMovementSystem().GetPosition();
    m_xThreatDirection.Normalise();
    m_xLookDirection = m_xThreatDirection;
    m_fLookTimer = LookPeriod();
}

void KX_AI_Behaviour_CoverWatch::LookAbout(float slice) {
    if (m_fLookTimer > 0.0f) {
        m_fLookTimer -= slice;
    } else {
        // Adding keeps the overshoot: a timer at -0.1 and a period of 3 s give 2.9 s.
        m_fLookTimer += LookPeriod();
        // Drawn about the threat's direction, not the last look, so successive looks do not drift
        // away from the threat.
        m_xLookDirection = m_xThreatDirection.ChooseRandomDirectionInCone(kLookArcMax, 0.0f);
    }
}

bool KX_AI_Behaviour_CoverWatch::StepToMoveTarget() {
    KX_AI_Movement_System& movement = m_pxOwner->GetMovementSystem();
    const Tavik_Vector_3 own = movement.GetPosition();
    const int result = movement.MoveInDirection(m_xMoveTarget - own, true);
    // Being unable to move on counts as arrival, so a blocked walk does not hold its caller for
    // ever. The distance is taken from the position before this step.
    if (result != KX_AI_MOVE_MOVING || own.SqdDistanceTo(m_xMoveTarget) < KX_AI_Constants::fCLOSE_ENOUGH_DIST_SQ) {
        movement.StandStill();
        return true;
    }
    return false;
}
