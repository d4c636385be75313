/*
 * Runs a sniper's cycle as a state machine stepped by Update: walk to a coverpoint, crouch, rise
 * and search, aim, fire, then crouch again or walk on. The goal taken at construction supplies the
 * coverpoints and the hide, exposure and aim times. The hide timer runs down in every state, while
 * one exposure timer spans the whole time he is up. Losing the threat sends him back to hiding
 * from any state.
 */
#include "game/ai/goals/KX_AI_Behaviour_Divuro.h"

#include "engine/core/Tavik_Random.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "game/actors/KX_ClientActor_RivuSniper.h"
#include "game/actors/KX_ClientEntity_Actor.h"
#include "game/actors/KX_ServerEntity_Actor.h"
#include "game/ai/KX_AI_Knowledge.h"
#include "game/ai/KX_AI_Location_System.h"
#include "game/ai/KX_AI_System.h"
#include "game/ai/goals/KX_AI_LTG_Divuro.h"
#include "game/core/KX_Connection.h"
#include "game/player/KX_ServerActor_Player.h"

namespace {
constexpr float kAnyAge = 1.0e30f;
}  // namespace

KX_AI_Behaviour_Divuro::KX_AI_Behaviour_Divuro(KX_AI_System* owner, void* /*parameter*/)
    : KX_AI_Behaviour(owner, KX_AI_BEHAVIOUR_DIVURO) {
    m_pxGoal = m_pxOwner->GetActiveGoal();
    // Without an active goal there are no coverpoints or times to work with, so the behaviour ends
    // before its first update.
    if (m_pxGoal == nullptr) {
        m_bFinished = true;
        return;
    }
    m_uThreatGuid = kThreatGuid;
    if (const KX_AI_LTG_Divuro* const goal = Goal()) {
        m_fHideTimer = goal->GetHideTime();
    }
    MoveToNewCoverpoint();
}

KX_AI_Behaviour_Divuro::~KX_AI_Behaviour_Divuro() {
    KX_AI_Movement_System& movement = m_pxOwner->GetMovementSystem();
    movement.SetCrouched(false);
    movement.SetMovementMode(KX_AI_MOVE_RUN);
}

// Swaps the two GUIDs if the threat is one of them. The second test must stay an else: run after
// the first, it would turn b straight back into a.
void KX_AI_Behaviour_Divuro::SwitchAllGuidKnowledge(uint32_t a, uint32_t b) {
    if (m_uThreatGuid == a) {
        m_uThreatGuid = b;
    } else if (m_uThreatGuid == b) {
        m_uThreatGuid = a;
    }
}

KX_AI_LTG_Divuro* KX_AI_Behaviour_Divuro::Goal() const {
    // The type is checked before the downcast, so a goal of another kind counts as none, and
    // MoveToNewCoverpoint then finishes on a count of zero.
    return m_pxGoal != nullptr && m_pxGoal->GetType() == KX_AI_LTG_DIVURO ? static_cast<KX_AI_LTG_Divuro*>(m_pxGoal)
                                                                           : nullptr;
}

void KX_AI_Behaviour_Divuro::MoveToNewCoverpoint() {
    const KX_AI_LTG_Divuro* const goal = Goal();
    const int32_t count = goal != nullptr ? goal->GetCoverpointCount() : 0;
    if (count <= 0) {
        m_bFinished = true;
        return;
    }
    int32_t chosen = m_iCurrentIndex;
    // Redraws until the index differs from the current one. The cap ends the loop when that can't
    // happen: with a single coverpoint each draw gives 0, and after 20 draws he is sent to the
    // same one again.
    for (int draw = 0; draw < kMaxCoverpointDraws; ++draw) {
        chosen = static_cast<int32_t>((Tavik_Random::s_xSharedGenerator.Step() >> 1) % static_cast<uint32_t>(count));
        if (chosen != m_iCurrentIndex) {
            break;
        }
    }
    const KX_AI_Coverpoint* const coverpoint =
        KX_AI_Location_System::GetCoverpointByIndex(static_cast<int32_t>(goal->GetCoverpoint(chosen)));
    if (coverpoint == nullptr) {
        m_bFinished = true;
        return;
    }
    Tavik_Vector_3 target = coverpoint->GetPosition();
    m_pxOwner->CreateAction(KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0, &target);
    m_pxOwner->GetMovementSystem().SetMovementMode(KX_AI_MOVE_CROUCH_RUN);
    m_iCurrentIndex = chosen;
    m_iState = STATE_MOVING;
}

// Leaves the hide timer alone: after a walk only what is left of it is spent crouching, so a walk
// longer than the hide time lets him rise on the next update.
void KX_AI_Behaviour_Divuro::Hide() {
    m_pxOwner->GetMovementSystem().SetCrouched(true);
    m_iState = STATE_HIDDEN;
}

void KX_AI_Behaviour_Divuro::RelocateOrHide() {
    if (Tavik_Random::s_xSharedGenerator.GetUniformFloat() < 0.25f) {
        Hide();
    } else {
        MoveToNewCoverpoint();
    }
    if (const KX_AI_LTG_Divuro* const goal = Goal()) {
        m_fHideTimer = goal->GetHideTime();
    }
}

void KX_AI_Behaviour_Divuro::Update() {
    if (m_bFinished) {
        return;
    }
    const KX_AI_LTG_Divuro* const goal = Goal();
    const float exposureTime = goal != nullptr ? goal->GetExposureTime() : 0.0f;
    const float aimTime = goal != nullptr ? goal->GetAimTime() : 0.0f;
    const float hideTime = goal != nullptr ? goal->GetHideTime() : 0.0f;
    KX_AI_Movement_System& movement = m_pxOwner->GetMovementSystem();
    const KX_ServerEntity_Actor* const threat = KX_ServerEntity_Actor::FindEntity(m_uThreatGuid);
    // With no threat he drops his walk and crouches where he is. The hide timer is refilled on
    // each such update, so once the threat is found again he stays down for a full hide time. The
    // return also keeps the code below from using a null threat.
    if (threat == nullptr || threat->IsDestroyed()) {
        m_pxOwner->DeleteAllActions();
        movement.SetCrouched(true);
        m_iState = STATE_HIDDEN;
        m_fHideTimer = hideTime;
        return;
    }
    const bool seen = m_pxOwner->GetKnowledgeSystem().GetClosestKnowledgeClass(
                          KX_ServerActor_Player::kClassification, KX_AI_KNOWLEDGE_SEEN, kAnyAge) != nullptr;
    Tavik_Vector_3 direction = threat->GetPosition() - movement.GetPosition();
    if (direction.LengthSquared() > 0.0f) {
        direction = direction.Normalised();
    }
    const float slice = m_pxOwner->GetAITimeSlice(KX_AI_TIMESCALE_BEHAVIOURS);
    if (m_fHideTimer > 0.0f) {
        m_fHideTimer -= slice;
    }
    KX_AnimFlag& requests = m_pxOwner->GetCurrentAnimRequests();
    switch (m_iState) {
        case STATE_MOVING: {
            bool in = false;
            bool finished = false;
            m_pxOwner->InAction(in, finished, KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0);
            if (finished) {
                m_pxOwner->DeleteAction(KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0);
                Hide();
            }
            break;
        }
        case STATE_HIDDEN:
            movement.RotateToDirection(direction, false);
            if (m_fHideTimer <= 0.0f) {
                movement.SetCrouched(false);
                // The only place where the exposure timer restarts; searching, aiming and firing
                // all add to it.
                m_fExposureTimer = 0.0f;
                m_fAimTimer = 0.0f;
                m_iState = STATE_SEARCHING;
            }
            break;
        case STATE_SEARCHING:
            requests.AddFlag(kAnimUp);
            requests.AddFlag(kAnimAim);
            movement.RotateToDirection(direction, false);
            m_fExposureTimer += slice;
            if (m_fExposureTimer > exposureTime) {
                RelocateOrHide();
            } else if (seen && m_fExposureTimer >= kMinExposureBeforeAim) {
                // Aiming can start from 1 s of exposure until aimTime before the end. With an
                // exposure of 6 s and an aim of 2 s that is from 1 s to just under 4 s; a sighting
                // at 4.5 s makes him relocate or hide instead. If the two times differ by 1 s or
                // less, the window is empty and he never fires.
                if (m_fExposureTimer >= exposureTime - aimTime) {
                    // Too little time left to aim.
                    RelocateOrHide();
                    break;
                }
                // The mark is fixed once, here, for both the beam and the burst, so a player who
                // moves during the aim time is fired at in his old place.
                if (const KX_ClientEntity_Actor* const client = KX_ClientEntity_Actor::s_xList.FindObject(m_uThreatGuid)) {
                    client->GetAutoTargetPosition(m_xAimPoint, 0);
                }
                KX_Msg_Sniper_AimBeams aim;
                aim.m_xTarget = m_xAimPoint;
                if (Tavik_Message* const message = Tavik_Network::CreateMessage(
                        KX_Msg_Sniper_AimBeams::kMessageID, KX_Msg_Sniper_AimBeams::kDataSize, 0, nullptr)) {
                    if (Tavik_MessageData::Write(aim, *message)) {
                        message->m_uDestination = Tavik_Network::ROUTE_CLIENT_ENTITY;
                        message->m_uSource = m_pxOwner->GetGuid();
                        message->m_uFlags |= Tavik_Message::kFlagReliable;
                        Tavik_Network::Send(message, true, true);
                    } else {
                        Tavik_Network::DestroyMessage(message);
                    }
                }
                m_iState = STATE_AIMING;
            }
            break;
        case STATE_AIMING:
            requests.AddFlag(kAnimUp);
            requests.AddFlag(kAnimAim);
            m_fExposureTimer += slice;
            m_fAimTimer += slice;
            // Exposure isn't tested while aiming, since aiming starts only with more than aimTime
            // of it left. Changing state at once keeps it to one burst.
            if (m_fAimTimer > aimTime) {
                m_pxOwner->GetWeaponManager().ShootBurst(m_uThreatGuid, &m_xAimPoint);
                m_iState = STATE_FIRING;
            }
            break;
        case STATE_FIRING:
            requests.AddFlag(kAnimUp);
            requests.AddFlag(kAnimAim);
            m_fExposureTimer += slice;
            if (m_fExposureTimer > exposureTime) {
                RelocateOrHide();
            }
            break;
        default:
            m_pxOwner->DeleteAllActions();
            movement.SetCrouched(true);
            MoveToNewCoverpoint();
            break;
    }
}
