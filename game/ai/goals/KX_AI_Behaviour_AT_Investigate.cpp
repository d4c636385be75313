/*
 * Turns a switch message or fresh knowledge into one destination, walks there and ends with a look
 * around. New threat details go through the pending fields: Start or UpdateThreatDetails fills
 * them, StoreThreatDetails makes them current and derives the destination, and StartMoving then
 * issues the walk. That order matters, because StartMoving reads the destination
 * StoreThreatDetails has just worked out. Update repeats the cycle on news, then either hands over
 * to defending or advances the state machine.
 */
#include "game/ai/goals/KX_AI_Behaviour_AT_Investigate.h"

#include <initializer_list>

#include "engine/ai/Tavik_AI_Navigation_System.h"
#include "engine/core/Tavik_Random.h"
#include "game/actors/KX_ServerActor_NPC.h"
#include "game/ai/KX_AI_CodeWidgets.h"
#include "game/ai/KX_AI_Knowledge.h"
#include "game/ai/KX_AI_System.h"
#include "game/ai/KX_AI_Team_Message.h"
#include "game/ai/KX_ServerEntity_AITeam.h"
#include "game/ai/goals/KX_AI_Behaviour_Shared.h"
#include "game/ai/goals/KX_AI_LongTermGoal.h"
#include "game/ai/goals/KX_AI_LTG_Soldier.h"

KX_AI_Behaviour_AT_Investigate::KX_AI_Behaviour_AT_Investigate(KX_AI_System* owner, void* parameter)
    : KX_AI_Behaviour(owner, KX_AI_BEHAVIOUR_AT_INVESTIGATE) {
    // StoreThreatDetails reads the goal without a null test, so a missing goal has to end the
    // behaviour before Start runs. Restart makes the same test for the same reason.
    m_pxGoal = m_pxOwner->GetActiveGoal();
    if (m_pxGoal == nullptr || parameter == nullptr) {
        m_bFinished = true;
        return;
    }
    Start(parameter);
}

KX_AI_Behaviour_AT_Investigate::~KX_AI_Behaviour_AT_Investigate() {
    m_pxOwner->GetMovementSystem().SetMovementMode(KX_AI_MOVE_WALK);
    m_pxOwner->DeleteAllActions();
}

void KX_AI_Behaviour_AT_Investigate::Restart(void* parameter) {
    if (parameter == nullptr || m_pxGoal == nullptr) {
        return;
    }
    // Cleared before Start, not after it: StartMoving sets the flag again when the walk fails at
    // once, and that result must survive.
    m_bFinished = false;
    Start(parameter);
}

void KX_AI_Behaviour_AT_Investigate::SwitchAllGuidKnowledge(uint32_t a, uint32_t b) {
    // Both guids are exchanged, not just replaced. With a = 7 and b = 9, a threat of 7 becomes 9
    // and a pending 9 becomes 7; the else keeps a guid that was just changed from being changed
    // back.
    for (uint32_t* guid : {&m_uThreatGuid, &m_uPendingGuid}) {
        if (*guid == a) {
            *guid = b;
        } else if (*guid == b) {
            *guid = a;
        }
    }
}

// The message takes the same route through the pending fields as news found in Update. The
// parameter must not be null; both callers test it first.
void KX_AI_Behaviour_AT_Investigate::Start(void* parameter) {
    const auto* const message = static_cast<const KX_AI_TM_SwitchState*>(parameter);
    m_uPendingGuid = message->m_uTargetGuid;
    m_xPendingPosition = message->m_xPosition;
    m_ePendingAlertSource = message->m_eAlertSource;
    StoreThreatDetails();
    StartMoving();
}

void KX_AI_Behaviour_AT_Investigate::RequestDefending() {
    // The goal is given the destination, which after a hit or a dangerous team-mate is the drawn
    // point and not the reported one.
    KX_AI_Behaviour_Shared::RequestState(*m_pxOwner, m_pxGoal, KX_AI_STATE_DEFENDING, m_uThreatGuid, m_xDestination,
                                         KX_AI_ALERT_SIGHTING);
    m_iState = STATE_DONE;
    m_bFinished = true;
}

void KX_AI_Behaviour_AT_Investigate::StartMoving() {
    KX_AI_Movement_System& movement = m_pxOwner->GetMovementSystem();
    movement.StandStill();
    Tavik_Vector_3 destination = m_xDestination;
    m_pxOwner->CreateAction(KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0, &destination);
    bool in = false;
    bool finished = false;
    bool failed = false;
    // Asked straight after the walk is created, so that one which fails at once is caught before
    // the state becomes STATE_MOVING.
    m_pxOwner->InAction(in, finished, failed, KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0);
    if (failed) {
        // No way there: defend from where it stands.
        RequestDefending();
        return;
    }
    movement.SetMovementMode(KX_AI_MOVE_WALK);
    m_iState = STATE_MOVING;
}

void KX_AI_Behaviour_AT_Investigate::StoreThreatDetails() {
    m_uThreatGuid = m_uPendingGuid;
    m_xReportedPosition = m_xPendingPosition;
    m_eAlertSource = m_ePendingAlertSource;
    KX_AI_Movement_System& movement = m_pxOwner->GetMovementSystem();
    if (m_eAlertSource == KX_AI_ALERT_DANGEROUS_TEAM_MATE || m_eAlertSource == KX_AI_ALERT_HIT_OR_GRENADE) {
        // Roughly towards what was reported: somewhere in a cone round it, short of it or beyond.
        const Tavik_Vector_3 own = movement.GetPosition();
        Tavik_Vector_3 direction = m_xReportedPosition - own;
        // Normalise shortens the direction to unit length and returns the former length, which the
        // scale below needs.
        const float distance = direction.Normalise();
        direction = direction.ChooseRandomDirectionInCone(kConeAngle, 0.0f);
        // The factor runs from 0.8 to 1.2: for a report 20 away, a draw of 0 gives 16, 0.5 gives
        // 20 and 1 gives 24.
        const float scale = distance * (0.8f + 0.4f * Tavik_Random::s_xSharedGenerator.GetUniformFloat());
        m_xDestination = own + direction * scale;
        movement.ResolveToNearestValidPosition(m_xDestination);
    } else {
        m_xDestination = m_xReportedPosition;
    }
    Tavik_AI_Navigation_Handler& graph = Tavik_AI_Navigation_System::s_xHandler;
    // Looked up after the destination has its final value, since MovingStep later compares the
    // suit's surroundings with this waypoint.
    m_usDestinationWaypoint = graph.FindWaypointNearestTo(m_xDestination);
    m_bDestinationDangerous = KX_AI_Movement_System::GetIsDangerousWaypoint(m_usDestinationWaypoint);
    // A scripted goal that does not stop its script on combat keeps the threat to itself: the team
    // gets neither the target nor the position.
    const bool scriptedThrough = m_pxGoal->GetIsBeingScripted() && !m_pxGoal->GetStopScriptingOnCombat();
    if (!scriptedThrough) {
        if (KX_ServerEntity_AITeam* const team = m_pxOwner->GetTeam()) {
            team->UpdateTargetGuid(m_pxOwner->GetGuid(), m_uThreatGuid);
            // The entry carries the destination, the point UpdateThreatDetails measures team
            // entries against. An entry that still holds it lies at distance 0 and so is not taken
            // for news.
            team->AddTPEntry(m_uThreatGuid, m_xDestination, m_eAlertSource);
        }
    }
    m_uPendingGuid = 999;
    m_xPendingPosition = Tavik_Vector_3();
    m_ePendingAlertSource = KX_AI_ALERT_NONE;
}

// Asks the suit's own best knowledge first and the team second. On news it fills the pending
// fields and the time stamp and returns true; the current threat stays as it was until
// StoreThreatDetails runs.
bool KX_AI_Behaviour_AT_Investigate::UpdateThreatDetails() {
    const KX_AI_Knowledge* const best = m_pxOwner->GetKnowledgeSystem().GetBestKnowledge();
    if (best != nullptr) {
        uint32_t source = KX_AI_ALERT_NONE;
        if (best->m_eOrigin == KX_AI_KNOWLEDGE_SEEN) {
            source = KX_AI_ALERT_SIGHTING;
        } else if (best->m_eOrigin == KX_AI_KNOWLEDGE_HEARD) {
            source = KX_AI_LTG_Soldier::HeardAlertSource(best->m_usDetail);
        } else if (best->m_eOrigin == KX_AI_KNOWLEDGE_FELT) {
            source = KX_AI_ALERT_HIT_OR_GRENADE;
        }
        bool news = true;
        // A reported position of zero counts as no report yet, so whatever is known then is news.
        // Otherwise the source decides: a sighting needs no distance test, while a hit, an
        // explosion or a bullet impact can be refused outright by what the suit is already
        // following or doing.
        if (!(m_xReportedPosition == Tavik_Vector_3())) {
            if (source == KX_AI_ALERT_SIGHTING) {
                news = true;
            } else if (source == KX_AI_ALERT_HIT_OR_GRENADE && m_eAlertSource != KX_AI_ALERT_HIT_OR_GRENADE) {
                news = false;
            } else if (source == KX_AI_ALERT_EXPLOSION && m_iState != STATE_LOOKING_AROUND) {
                news = false;
            } else if (source == KX_AI_ALERT_BULLET_IMPACT && m_eAlertSource != KX_AI_ALERT_BULLET_IMPACT) {
                news = false;
            } else {
                // Squared distances are compared: with a limit of 2, a report 1 away from the old
                // one (1) is ignored and one 1.5 away (2.25) is news.
                news = best->m_xPosition.SqdDistanceTo(m_xReportedPosition) >= kNewsDistanceSq;
            }
        }
        if (news) {
            m_uPendingGuid = best->m_uGuid;
            m_xPendingPosition = best->m_xPosition;
            m_ePendingAlertSource = source;
            m_fThreatTimeStamp = best->m_fTimeStamp;
            return true;
        }
    }
    // A team-mate's newer word of the same threat, somewhere else.
    const KX_ServerEntity_AITeam* const team = m_pxOwner->GetTeam();
    const KX_ServerEntity_AITeam::ThreatPosition* const entry =
        team != nullptr ? team->GetTPEntry(m_uThreatGuid) : nullptr;
    if (entry != nullptr && entry->m_xPosition.SqdDistanceTo(m_xDestination) >= kNewsDistanceSq &&
        entry->m_fTimeStamp > m_fThreatTimeStamp) {
        m_uPendingGuid = entry->m_uThreatGuid;
        m_xPendingPosition = entry->m_xPosition;
        // Filed as gunfire whatever the team-mate's source was, so StoreThreatDetails heads for
        // the entry's position itself and draws no point in a cone. Storing the time stamp keeps
        // the same entry from counting as newer again.
        m_ePendingAlertSource = KX_AI_ALERT_GUNFIRE;
        m_fThreatTimeStamp = entry->m_fTimeStamp;
        return true;
    }
    return false;
}

void KX_AI_Behaviour_AT_Investigate::MovingStep() {
    bool in = false;
    bool finished = false;
    m_pxOwner->InAction(in, finished, KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0);
    KX_AI_Movement_System& movement = m_pxOwner->GetMovementSystem();
    const Tavik_Vector_3 own = movement.GetPosition();
    if (finished || KX_AI_CodeWidgets::FriendStandsAtRouteEnd(*m_pxOwner)) {
        m_pxOwner->CreateAction(KX_AI_ACTION_LOOK_AROUND, KX_AI_SLOT_0, nullptr);
        m_iState = STATE_LOOKING_AROUND;
        return;
    }
    const bool leftZone = !m_pxOwner->GetTacticalSystem().GetIsInsideCombatZone(own);
    const bool atDanger = m_bDestinationDangerous && movement.GetIsInSameDangerousWaypointsAs(m_usDestinationWaypoint);
    // The suit stops short of its destination here, so the look-around is given the destination as
    // a point; on arrival, above, it gets none.
    if (leftZone || atDanger) {
        Tavik_Vector_3 towards = m_xDestination;
        m_pxOwner->CreateAction(KX_AI_ACTION_LOOK_AROUND, KX_AI_SLOT_0, &towards);
        m_iState = STATE_LOOKING_AROUND;
    }
}

void KX_AI_Behaviour_AT_Investigate::Update() {
    if (m_bFinished) {
        return;
    }
    // News is taken in before the sighting test below, so that a request to defend carries the new
    // threat's guid and position.
    if (UpdateThreatDetails()) {
        StoreThreatDetails();
        StartMoving();
        // StartMoving may already have asked to defend; going on would make a second request.
        if (m_bFinished) {
            return;
        }
    }
    if (m_eAlertSource == KX_AI_ALERT_SIGHTING) {
        RequestDefending();
        return;
    }
    switch (m_iState) {
        case STATE_MOVING: MovingStep(); break;
        case STATE_LOOKING_AROUND: {
            bool in = false;
            bool finished = false;
            m_pxOwner->InAction(in, finished, KX_AI_ACTION_LOOK_AROUND, KX_AI_SLOT_0);
            if (finished) {
                m_iState = STATE_DONE;
                m_bFinished = true;
            }
            break;
        }
        default: break;
    }
}
