/*
 * Lets a crouching sniper alternate between waiting and aiming. MarkAimPoint fixes a point and
 * announces it to the clients as a beam, and when the aim time has passed Update fires at that
 * stored point, so a target that moves in between can escape the shot. UpdateEnemyData runs before
 * the state step on every update and decides when a lost threat is given up. A restart with a new
 * threat goes straight to aiming.
 */
#include "game/ai/goals/KX_AI_Behaviour_S_Defend.h"

#include "engine/core/Tavik_Random.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "game/actors/KX_ClientActor_RivuSniper.h"
#include "game/actors/KX_ClientEntity_Actor.h"
#include "game/actors/KX_ServerEntity_Actor.h"
#include "game/ai/KX_AI_CodeWidgets.h"
#include "game/ai/KX_AI_Knowledge.h"
#include "game/ai/KX_AI_System.h"
#include "game/ai/KX_AI_Team_Message.h"
#include "game/ai/goals/KX_AI_LongTermGoal.h"
#include "game/core/KX_Connection.h"
#include "game/fx/KX_BeamTemplates.h"

// Ties the wait before the shot to the beam template: a fade rate of 0.5 gives 2 s, so changing
// the effect also changes how long the target is warned. A rate of zero or less gives no wait
// instead of a division by zero.
float KX_AI_Behaviour_S_Defend::AimTime() {
    const float rate = KX_BeamTemplates::s_axTemplates[KX_BeamTemplates::RIVU_SNIPER_THICK].m_fFadeRate;
    return rate > 0.0f ? 1.0f / rate : 0.0f;
}

KX_AI_Behaviour_S_Defend::KX_AI_Behaviour_S_Defend(KX_AI_System* owner, void* parameter)
    : KX_AI_Behaviour(owner, KX_AI_BEHAVIOUR_S_DEFEND) {
    m_pxGoal = m_pxOwner->GetActiveGoal();
    KX_AI_System* ai = m_pxOwner;
    // Finishing here when there is no goal is what lets UpdateEnemyData use m_pxGoal without
    // testing it, since Update does nothing once finished.
    if (m_pxGoal == nullptr || parameter == nullptr ||
        !KX_AI_CodeWidgets::GetThreatDetails(ai, m_uThreatGuid, m_xThreatPosition, m_fThreatTime, m_bThreatVisible,
                                             m_fVisibleTime, static_cast<KX_AI_TM_SwitchState*>(parameter))) {
        m_bFinished = true;
        return;
    }
    m_pxOwner->GetMovementSystem().SetCrouched(true);
    m_fTimer = kFirstWait;
    m_iState = STATE_WAITING;
}

// Returns movement to a walk that faces its direction, and cancels a pending shot and any actions.
KX_AI_Behaviour_S_Defend::~KX_AI_Behaviour_S_Defend() {
    KX_AI_Movement_System& movement = m_pxOwner->GetMovementSystem();
    movement.SetMovementMode(KX_AI_MOVE_WALK);
    movement.SetFlag(KX_AI_Movement_System::FLAG_FACE_TRAVEL, true);
    m_pxOwner->GetWeaponManager().AbortAllCommands();
    m_pxOwner->DeleteAllActions();
}

// A message without a usable threat leaves the behaviour running as it was. Otherwise he aims at
// once, skipping the rest of the wait and the test for sight that Update makes.
void KX_AI_Behaviour_S_Defend::Restart(void* parameter) {
    KX_AI_System* ai = m_pxOwner;
    if (parameter == nullptr ||
        !KX_AI_CodeWidgets::GetThreatDetails(ai, m_uThreatGuid, m_xThreatPosition, m_fThreatTime, m_bThreatVisible,
                                             m_fVisibleTime, static_cast<KX_AI_TM_SwitchState*>(parameter))) {
        return;
    }
    MarkAimPoint();
}

void KX_AI_Behaviour_S_Defend::SwitchAllGuidKnowledge(uint32_t a, uint32_t b) {
    if (m_uThreatGuid == a) {
        m_uThreatGuid = b;
    } else if (m_uThreatGuid == b) {
        m_uThreatGuid = a;
    }
}

void KX_AI_Behaviour_S_Defend::MarkAimPoint() {
    if (const KX_ClientEntity_Actor* const client = KX_ClientEntity_Actor::s_xList.FindObject(m_uThreatGuid)) {
        // The client's copy of the target supplies the point when there is one; otherwise the
        // known position is raised by a fixed amount.
        client->GetAutoTargetPosition(m_xAimPoint, 0);
    } else {
        m_xAimPoint = m_xThreatPosition;
        m_xAimPoint.y -= kAimRaise;  // y points down
    }
    KX_Msg_Sniper_AimBeams aim;
    aim.m_xTarget = m_xAimPoint;
    // Without a message there is no beam, but the aiming and the shot go ahead all the same.
    if (Tavik_Message* const message = Tavik_Network::CreateMessage(KX_Msg_Sniper_AimBeams::kMessageID,
                                                                    KX_Msg_Sniper_AimBeams::kDataSize, 0, nullptr)) {
        if (Tavik_MessageData::Write(aim, *message)) {
            message->m_uDestination = Tavik_Network::ROUTE_CLIENT_ENTITY;
            message->m_uSource = m_pxOwner->GetGuid();
            // Sent reliably, as the beam is announced just once for each aim.
            message->m_uFlags |= Tavik_Message::kFlagReliable;
            Tavik_Network::Send(message, true, true);
        } else {
            // A message that could not be written is not sent, so it has to be destroyed here.
            Tavik_Network::DestroyMessage(message);
        }
    }
    KX_Connection::Log(2, u"NPC %u aims at (%.1f, %.1f, %.1f)", m_pxOwner->GetGuid(),
                       static_cast<double>(m_xAimPoint.x), static_cast<double>(m_xAimPoint.y),
                       static_cast<double>(m_xAimPoint.z));
    // Set last, restarting the aim time even if he was already aiming at an earlier point.
    m_iState = STATE_AIMING;
    m_fTimer = AimTime();
}

void KX_AI_Behaviour_S_Defend::UpdateEnemyData() {
    KX_AI_System* ai = m_pxOwner;
    KX_AI_CodeWidgets::UpdateThreatDetails(ai, m_uThreatGuid, m_xThreatPosition, m_fThreatTime, m_bThreatVisible,
                                           m_fVisibleTime);
    bool givenUp = false;
    const KX_AI_Knowledge* const best = m_pxOwner->GetKnowledgeSystem().GetBestKnowledge();
    if (best != nullptr && best->m_eOrigin == KX_AI_KNOWLEDGE_SEEN) {
        m_fLostTimer = 0.0f;
    } else {
        // A timer of exactly zero marks the first update without sight, which is when the position
        // to compare against is stored.
        const bool first = m_fLostTimer == 0.0f;
        m_fLostTimer += m_pxOwner->GetAITimeSlice(KX_AI_TIMESCALE_BEHAVIOURS);
        if (const KX_ServerEntity_Actor* const actor = KX_ServerEntity_Actor::FindEntity(m_uThreatGuid)) {
            m_bThreatVisible = false;
            // The real position is followed while the threat is unseen; its distance from the
            // stored one tells whether it stayed or moved off.
            m_xThreatPosition = actor->GetPosition();
            if (first) {
                m_xLastSeenPosition = m_xThreatPosition;
            }
        } else {
            // With no actor left there is nothing to wait for, so the patience below is skipped.
            givenUp = true;
        }
    }
    // A threat hiding near where it vanished is waited for; one that moved away soon given up.
    const bool near = m_xThreatPosition.SqdDistanceTo(m_xLastSeenPosition) < kNearLostDistanceSq;
    // The choice is made again on every update, so a threat that hid for a while and then moves
    // off is measured against the other limit at once, with the time already gathered.
    if (m_fLostTimer > (near ? kNearLostPatience : kMovedPatience)) {
        givenUp = true;
    }
    // An injured sniper does not give up, even when the threat no longer exists.
    if (!givenUp || m_pxOwner->GetTacticalSystem().GetIsInjured()) {
        return;
    }
    KX_AI_TM_StateRequest request;
    request.m_uSenderGuid = m_pxOwner->GetGuid();
    request.m_eState = KX_AI_STATE_SUSPICIOUS;
    request.m_uTargetGuid = m_uThreatGuid;
    request.m_xPosition = m_xThreatPosition;
    request.m_eAlertSource = KX_AI_ALERT_GUNFIRE;
    m_pxGoal->RequestStateChange(request);
    m_bFinished = true;
}

void KX_AI_Behaviour_S_Defend::Update() {
    if (m_bFinished) {
        return;
    }
    m_pxOwner->GetCurrentAnimRequests().AddFlag(kAnimAim);
    m_pxOwner->GetCurrentAnimRequests().AddFlag(kAnimAimPose);
    UpdateEnemyData();
    // He is not turned while aiming, because the shot is meant for the marked point and not for
    // where the target has gone.
    if (m_bThreatVisible && m_iState != STATE_AIMING) {
        Tavik_Vector_3 head = m_xThreatPosition;
        if (const KX_ClientEntity_Actor* const client = KX_ClientEntity_Actor::s_xList.FindObject(m_uThreatGuid)) {
            client->GetHeadPosition(head);
        }
        m_pxOwner->GetMovementSystem().RotateToPosition(head, false);
    }
    const float slice = m_pxOwner->GetAITimeSlice(KX_AI_TIMESCALE_BEHAVIOURS);
    switch (m_iState) {
        case STATE_WAITING:
            m_fTimer -= slice;
            // The timer goes on below zero while the threat is out of sight, so he starts aiming
            // on the first update that sees it again.
            if (m_fTimer < 0.0f && m_bThreatVisible) {
                MarkAimPoint();
            }
            break;
        case STATE_AIMING:
            m_fTimer -= slice;
            // Sight is not tested here: once the beam has been shown, the shot follows even if the
            // target has taken cover.
            if (m_fTimer < 0.0f) {
                // The shot goes where the beam showed, not where the target is now.
                m_pxOwner->GetWeaponManager().ShootBurst(m_uThreatGuid, &m_xAimPoint);
                KX_Connection::Log(2, u"NPC %u fires at (%.1f, %.1f, %.1f)", m_pxOwner->GetGuid(),
                                   static_cast<double>(m_xAimPoint.x), static_cast<double>(m_xAimPoint.y),
                                   static_cast<double>(m_xAimPoint.z));
                m_iState = STATE_WAITING;
                // The pause lies between kPauseBase and kPauseBase plus kPauseSpread, drawn anew
                // after every shot.
                m_fTimer = kPauseBase + kPauseSpread * Tavik_Random::s_xSharedGenerator.GetUniformFloat();
            }
            break;
        default: m_iState = STATE_WAITING; break;
    }
}
