/*
 * Turns a standing NPC towards a threat and lets its gaze wander around that direction. The
 * constructor gets the threat from the message or from existing knowledge, and AimAtThreat sets
 * the direction and both look timers. Each update counts the timers down, takes in news of the
 * threat, which aims afresh and may bring a shout, and then rotates towards the current look
 * direction.
 */
#include "game/ai/goals/KX_AI_Behaviour_Shared_StaticSuspicious.h"

#include "engine/core/Tavik_Random.h"
#include "game/ai/KX_AI_CodeWidgets.h"
#include "game/ai/KX_AI_Constants.h"
#include "game/ai/KX_AI_System.h"
#include "game/ai/KX_AI_Tactical_System.h"
#include "game/ai/KX_AI_Team_Message.h"
#include "game/ai/goals/KX_AI_Behaviour_Shared.h"

namespace {
float Uniform(float low, float high) { return low + (high - low) * Tavik_Random::s_xSharedGenerator.GetUniformFloat(); }

float LookPeriod() {
    return Uniform(KX_AI_Tactical_System::s_fAngleLookPeriodMin, KX_AI_Tactical_System::s_fAngleLookPeriodMax);
}
}  // namespace

KX_AI_Behaviour_Shared_StaticSuspicious::KX_AI_Behaviour_Shared_StaticSuspicious(KX_AI_System* owner,
                                                                                 void* parameter)
    : KX_AI_Behaviour(owner, KX_AI_BEHAVIOUR_SHARED_STATIC_SUSPICIOUS) {
    KX_AI_System* ai = m_pxOwner;
    if (!KX_AI_CodeWidgets::GetThreatDetails(ai, m_uThreatGuid, m_xThreatPosition, m_fThreatTimeStamp,
                                             m_bThreatVisible, m_fVisibleTime,
                                             static_cast<KX_AI_TM_SwitchState*>(parameter))) {
        m_bFinished = true;
        return;
    }
    AimAtThreat();
}

KX_AI_Behaviour_Shared_StaticSuspicious::~KX_AI_Behaviour_Shared_StaticSuspicious() {
    m_pxOwner->DeleteAllActions();
}

// The two guids trade places, so a threat known by either one is still followed under the other.
void KX_AI_Behaviour_Shared_StaticSuspicious::SwitchAllGuidKnowledge(uint32_t a, uint32_t b) {
    if (m_uThreatGuid == a) {
        m_uThreatGuid = b;
    } else if (m_uThreatGuid == b) {
        m_uThreatGuid = a;
    }
}

void KX_AI_Behaviour_Shared_StaticSuspicious::AimAtThreat() {
    const Tavik_Vector_3 toThreat = m_xThreatPosition - m_pxOwner->GetMovementSystem().GetPosition();
    // A threat exactly at the NPC's own position gives no direction to normalise, so the previous
    // one is kept.
    if (toThreat.LengthSquared() > 0.0f) {
        m_xThreatDirection = toThreat.Normalised();
    }
    m_xLookDirection = m_xThreatDirection;
    // The look period is drawn before the total: one shared sequence feeds every NPC.
    m_fLookPeriodTimer = LookPeriod();
    m_fTotalLookTimer = Uniform(KX_AI_Tactical_System::s_fTotalLookPeriodMin, KX_AI_Tactical_System::s_fTotalLookPeriodMax);
}

void KX_AI_Behaviour_Shared_StaticSuspicious::Update() {
    KX_AI_System* ai = m_pxOwner;
    const float slice = m_pxOwner->GetAITimeSlice(KX_AI_TIMESCALE_BEHAVIOURS);
    // Running out of looking finishes the behaviour, but it goes on looking until the goal replaces it.
    if (m_fTotalLookTimer > 0.0f) {
        m_fTotalLookTimer -= slice;
    } else {
        m_bFinished = true;
    }
    if (m_fShoutTimer > 0.0f) {
        m_fShoutTimer -= slice;
    }
    if (KX_AI_CodeWidgets::UpdateThreatDetails(ai, m_uThreatGuid, m_xThreatPosition, m_fThreatTimeStamp,
                                               m_bThreatVisible, m_fVisibleTime)) {
        AimAtThreat();
        // The timer starts at zero, so the first news is called out at once; later news within the
        // pause still re-aims but stays silent.
        if (m_fShoutTimer <= 0.0f) {
            m_fShoutTimer = Uniform(KX_AI_Constants::fINVESTIGATING_SHOUT_PAUSE_MIN,
                                    KX_AI_Constants::fINVESTIGATING_SHOUT_PAUSE_MAX);
            KX_AI_Behaviour_Shared::Speak(*m_pxOwner, kSpeechSuspicious);
        }
    }
    if (m_fLookPeriodTimer > 0.0f) {
        m_fLookPeriodTimer -= slice;
    } else {
        // Adding to the timer carries over the overshoot: at -0.1, a new period of 2.0 leaves 1.9.
        m_fLookPeriodTimer += LookPeriod();
        // The cone is centred on the threat, not on the last glance, so repeated glances cannot
        // drift away from it.
        m_xLookDirection =
            m_xThreatDirection.ChooseRandomDirectionInCone(KX_AI_Tactical_System::s_fAngleLookArcMax, 0.0f);
    }
    m_pxOwner->GetMovementSystem().RotateToDirection(m_xLookDirection, false);
}
