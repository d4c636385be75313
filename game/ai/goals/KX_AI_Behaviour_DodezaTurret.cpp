/*
 * Turns the turret on every update and, independently of that, steps a burst cycle: ready, firing,
 * pausing. The threat details are refreshed first, because both halves rely on them: the GUID
 * chooses between aiming and sweeping, and visibility starts a burst. A GUID of 999 stands for no
 * threat.
 */
#include "game/ai/goals/KX_AI_Behaviour_DodezaTurret.h"

#include <cmath>

#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/physics/Tavik_Collision_Object.h"
#include "game/actors/KX_BoundingBox_System.h"
#include "game/ai/KX_AI_CodeWidgets.h"
#include "game/ai/KX_AI_System.h"
#include "game/ai/goals/KX_AI_ChipBuddies.h"
#include "game/entities/KX_ServerEntity_PhysicalObject.h"

namespace {
constexpr float kTwoPi = 6.28318531f;
}  // namespace

KX_AI_Behaviour_DodezaTurret::KX_AI_Behaviour_DodezaTurret(KX_AI_System* owner, void* /*parameter*/)
    : KX_AI_Behaviour(owner, KX_AI_BEHAVIOUR_DODEZA_TURRET) {
    // Taken once, before any turning: the sweep swings about this facing, and reading it again
    // later would let the centre drift.
    m_xRestFacing = m_pxOwner->GetMovementSystem().GetOrientation().GetColumn(2);
}

KX_AI_Behaviour_DodezaTurret::~KX_AI_Behaviour_DodezaTurret() = default;

void KX_AI_Behaviour_DodezaTurret::SwitchAllGuidKnowledge(uint32_t a, uint32_t b) {
    if (m_uThreatGuid == a) {
        m_uThreatGuid = b;
    } else if (m_uThreatGuid == b) {
        m_uThreatGuid = a;
    }
}

void KX_AI_Behaviour_DodezaTurret::Update() {
    m_fSweepPhase += kSweepRate * Tavik_Timers::s_fGameTime;
    // The phase also advances while a threat is held, so a sweep resumes mid-swing. Sine repeats
    // every 2π, so the wrap leaves the swing unchanged and keeps the float small and precise.
    if (m_fSweepPhase > kTwoPi) {
        m_fSweepPhase -= kTwoPi;
    }
    KX_AI_System* ai = m_pxOwner;
    KX_AI_CodeWidgets::UpdateThreatDetails(ai, m_uThreatGuid, m_xThreatPosition, m_fThreatTime, m_bThreatVisible,
                                           m_fVisibleTime);
    if (m_pxOwner->GetKnowledgeSystem().GetBestKnowledge() == nullptr) {
        m_uThreatGuid = 999;
    }
    KX_AI_Movement_System& movement = m_pxOwner->GetMovementSystem();
    if (m_uThreatGuid != 999) {
        // A vanished threat is aimed at where it was last known.
        Tavik_Vector_3 aim = m_xThreatPosition;
        const KX_ServerEntity_PhysicalObject* const threat = KX_ServerEntity_PhysicalObject::s_xList.FindObject(m_uThreatGuid);
        if (threat != nullptr && !threat->IsDestroyed()) {
            aim = threat->GetPosition();
            const Tavik_Collision_Object* const box =
                KX_BoundingBox_System::GetDynamicBoundingBox(threat->GetBBIndex(), 0, m_uThreatGuid);
            if (box != nullptr) {
                // A box 2 m high takes 1.6 m off y; without a box the bare position is used.
                aim.y -= kAimHeightFactor * (box->GetBoundingBox().maxY - box->GetBoundingBox().minY);
            }
        }
        m_xLastAim = aim;
        movement.RotateToPosition(aim, false);
    } else {
        // For a level facing of length 1 the side part runs from -1 to 1 against 1.5 forward, and
        // atan(1 / 1.5) gives the 34° swing.
        const Tavik_Vector_3 side = m_xRestFacing.Cross(Tavik_Vector_3(0.0f, 1.0f, 0.0f)) * std::sin(m_fSweepPhase);
        m_xLastAim = m_xRestFacing * kSweepForward + side;
        movement.RotateToDirection(m_xLastAim, false);
    }
    switch (m_iState) {
        case STATE_PAUSING:
            if (m_fPauseTimer > 0.0f) {
                m_fPauseTimer -= m_pxOwner->GetAITimeSlice(KX_AI_TIMESCALE_BEHAVIOURS);
            }
            if (m_fPauseTimer <= 0.0f) {
                m_iState = STATE_READY;
            }
            break;
        case STATE_READY:
            if (m_bThreatVisible) {
                KX_AI_CodeWidgets::StartBurst(*m_pxOwner, m_uThreatGuid);
                m_iState = STATE_FIRING;
            }
            break;
        case STATE_FIRING:
            KX_AI_ChipBuddies::DodezaFiringThisFrame();
            // Any status but running ends the burst, so one that stops early is followed by a
            // pause too. A draw of 0.5 gives 0.75 + 0.375 = 1.125 s.
            if (m_pxOwner->GetWeaponManager().GetStatus() != KX_AI_Weapon_Manager::STATUS_RUNNING) {
                m_fPauseTimer = kPauseBase + kPauseSpread * Tavik_Random::s_xSharedGenerator.GetUniformFloat();
                m_iState = STATE_PAUSING;
            }
            break;
        default: m_iState = STATE_READY; break;
    }
}
