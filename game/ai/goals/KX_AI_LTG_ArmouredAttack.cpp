/*
 * Decides for the armoured suits when to guard, grow suspicious, investigate, defend, flee or be
 * scrambled, and registers their goals and behaviours. Requests, team polls and the per-state
 * updates each pick a target state. SwitchToState then tries the states shared by both kinds of
 * suit before its own, starts the matching behaviour in slot 0, records the state and in most
 * cases tells the team. While a state lasts, its update method watches that same behaviour, so the
 * ids in the two places must agree. The tactical suit also weighs how many team mates are already
 * on a threat.
 */
#include "game/ai/goals/KX_AI_LTG_ArmouredAttack.h"

#include <new>

#include "game/ai/KX_AI_Knowledge.h"
#include "game/ai/KX_AI_Placement_New_Support.h"
#include "game/ai/KX_AI_System.h"
#include "game/ai/KX_ServerEntity_AITeam.h"
#include "game/ai/goals/KX_AI_Behaviour_AN_AttackEnemies.h"
#include "game/ai/goals/KX_AI_Behaviour_AN_Flee.h"
#include "game/ai/goals/KX_AI_Behaviour_AN_Suspicious.h"
#include "game/ai/goals/KX_AI_Behaviour_AT_AttackEnemies.h"
#include "game/ai/goals/KX_AI_Behaviour_AT_Investigate.h"
#include "game/ai/goals/KX_AI_Behaviour_AT_Scrambled.h"
#include "game/ai/goals/KX_AI_LTG_ArmouredSupport.h"
#include "game/ai/goals/KX_AI_LTG_ArmouredTactical.h"

namespace {
// The type argument goes unused because each goal's one-argument constructor passes its own type
// to the base. A failed allocation gives null, not an exception.
template <typename Goal>
KX_AI_LongTermGoal* Make(KX_AI_System* owner, KX_AI_LTG_TYPE) {
    return new (std::nothrow) Goal(owner);
}
}  // namespace

// One call covers all three suits: the support and tactical goals only inherit this function, so
// calling it through their names would register the same set again.
void KX_AI_LTG_ArmouredAttack::RegisterClasses() {
    KX_AI_System::RegisterGoalClass(KX_AI_LTG_ARMOURED_ATTACK, &Make<KX_AI_LTG_ArmouredAttack>);
    KX_AI_System::RegisterGoalClass(KX_AI_LTG_ARMOURED_SUPPORT, &Make<KX_AI_LTG_ArmouredSupport>);
    KX_AI_System::RegisterGoalClass(KX_AI_LTG_ARMOURED_TACTICAL, &Make<KX_AI_LTG_ArmouredTactical>);
    KX_AI_Placement_New_Support::RegisterBehaviour<KX_AI_Behaviour_AN_Suspicious>(KX_AI_BEHAVIOUR_AN_SUSPICIOUS,
                                                                                  "AN Suspicious");
    KX_AI_Placement_New_Support::RegisterBehaviour<KX_AI_Behaviour_AN_AttackEnemies>(
        KX_AI_BEHAVIOUR_AN_ATTACK_ENEMIES, "AN Attack Enemies");
    KX_AI_Placement_New_Support::RegisterBehaviour<KX_AI_Behaviour_AN_Flee>(KX_AI_BEHAVIOUR_AN_FLEE, "AN Flee");
    KX_AI_Placement_New_Support::RegisterBehaviour<KX_AI_Behaviour_AT_Investigate>(KX_AI_BEHAVIOUR_AT_INVESTIGATE,
                                                                                   "AT Investigate");
    KX_AI_Placement_New_Support::RegisterBehaviour<KX_AI_Behaviour_AT_AttackEnemies>(
        KX_AI_BEHAVIOUR_AT_ATTACK_ENEMIES, "AT Attack Enemies");
    KX_AI_Placement_New_Support::RegisterBehaviour<KX_AI_Behaviour_AT_Scrambled>(KX_AI_BEHAVIOUR_AT_SCRAMBLED,
                                                                                 "AT Scrambled");
}

// Keeps the request's target, alert source and position and overrides only the state. A scrambled
// suit that asks to defend becomes suspicious of that same target, while a suspicious suit that
// asks to defend gets what it asked for.
void KX_AI_LTG_ArmouredAttack::HandleStateRequestMessage() {
    // Copied, not referenced, because the member is reset before the switch reads these values.
    const KX_AI_TM_StateRequest request = m_xPendingRequest;
    const uint32_t state =
        m_iState == STATE_FLEEING || m_iState == STATE_SCRAMBLED ? static_cast<uint32_t>(KX_AI_STATE_SUSPICIOUS)
                                                                 : request.m_eState;
    // Cleared before the switch: a behaviour built by it may file a request of its own at once (an
    // investigation with no way there asks to defend), which must survive to the next goal update.
    ClearPendingRequest();
    SwitchTo(state, 999, request.m_uTargetGuid, request.m_eAlertSource, request.m_xPosition);
}

void KX_AI_LTG_ArmouredAttack::CheckForBehaviourChange(KX_AI_TM_BehaviourPollRequest* poll) {
    if (poll == nullptr || m_pxOwner == nullptr) {
        return;
    }
    // Only the guard and suspicious checks act; the other states' checks do nothing.
    CheckForStateBehaviourChange(static_cast<KX_AI_Team_Event>(poll->m_eEvent), false);
}

// Passes on every event unfiltered, unlike the suspicious check, which picks out single events.
void KX_AI_LTG_ArmouredAttack::CheckForGuardBehaviourChange(KX_AI_Team_Event event) { SuspectTeamThreat(event); }

// A killed leader or team mate changes nothing for a suit that is already suspicious; the tactical
// suit overrides this to react to both.
void KX_AI_LTG_ArmouredAttack::CheckForSuspiciousBehaviourChange(KX_AI_Team_Event event) {
    if (event == KX_AI_TEAM_EVENT_THREAT_DROPPED) {
        ReconsiderAfterTeamMateStopped();
    }
}

// Turns the best piece of knowledge into a switch to suspicious. With no knowledge, or with an
// origin other than seen, felt or heard, the suit goes on guarding.
void KX_AI_LTG_ArmouredAttack::UpdateGuardState() {
    const KX_AI_Knowledge* const knowledge = m_pxOwner->GetKnowledgeSystem().GetBestKnowledge();
    if (knowledge == nullptr) {
        return;
    }
    uint32_t alertSource = KX_AI_ALERT_NONE;
    switch (knowledge->m_eOrigin) {
        // A sighting too only makes a guarding suit suspicious: its behaviour asks to defend once it
        // has seen the threat itself.
        case KX_AI_KNOWLEDGE_SEEN:
        // Seen falls through to here, so a threat merely sighted is reported with the same alert
        // source as a hit.
        case KX_AI_KNOWLEDGE_FELT: alertSource = KX_AI_ALERT_HIT_OR_GRENADE; break;
        case KX_AI_KNOWLEDGE_HEARD: alertSource = HeardAlertSource(knowledge->m_usDetail); break;
        default: return;
    }
    const uint32_t own = m_pxOwner->GetGuid();
    SwitchTo(KX_AI_STATE_SUSPICIOUS, own, knowledge->m_uGuid, alertSource, knowledge->m_xPosition);
    // The suit has changed its own state by the time the poll is requested, and its guid goes
    // along to name the member that noticed. A suit without a team changes only itself.
    if (KX_ServerEntity_AITeam* const team = m_pxOwner->GetTeam()) {
        team->RequestTeamMemberBehaviourPoll(KX_AI_TEAM_EVENT_GUARD_NOTICED, own);
    }
}

// Each id here has to be the one the switch code starts for that state. Changing it in one place
// only would leave the goal watching a behaviour that was never started.
void KX_AI_LTG_ArmouredAttack::UpdateSuspiciousState() { ReturnToGuardWhenFinished(KX_AI_BEHAVIOUR_AN_SUSPICIOUS); }
void KX_AI_LTG_ArmouredAttack::UpdateDefendingState() { ReturnToGuardWhenFinished(KX_AI_BEHAVIOUR_AN_ATTACK_ENEMIES); }
void KX_AI_LTG_ArmouredAttack::UpdateFleeingState() { ReturnToGuardWhenFinished(KX_AI_BEHAVIOUR_AN_FLEE); }
void KX_AI_LTG_ArmouredAttack::UpdateScrambledState() { ReturnToGuardWhenFinished(KX_AI_BEHAVIOUR_AT_SCRAMBLED); }

// Dereferences the message and the owner without testing them, so callers must have ruled out null
// for both, as the two SwitchToState methods do.
bool KX_AI_LTG_ArmouredAttack::SwitchToCommonState(KX_AI_TM_SwitchState* message) {
    switch (message->m_eState) {
        case KX_AI_STATE_GUARD:
            EnterGuardState();
            return true;
        case KX_AI_STATE_SUSPICIOUS:
            // The whole message is handed over as the order, which gives the new behaviour the
            // target, position and alert source.
            m_pxOwner->CreateBehaviour(KX_AI_BEHAVIOUR_AN_SUSPICIOUS, KX_AI_SLOT_0, message);
            m_iState = STATE_SUSPICIOUS;
            TellTeam(KX_AI_STATE_SUSPICIOUS, message->m_uTargetGuid);
            return true;
        case KX_AI_STATE_SCRAMBLED:
            // The team is not told of a scrambled suit.
            m_pxOwner->CreateBehaviour(KX_AI_BEHAVIOUR_AT_SCRAMBLED, KX_AI_SLOT_0, message);
            m_iState = STATE_SCRAMBLED;
            return true;
        case KX_AI_STATE_SCRIPTED:
            // No behaviour is created, so slot 0 is left as it is. The team is given 999, the guid
            // for no entity, because a scripted suit has no target of its own.
            m_iState = STATE_SCRIPTED;
            TellTeam(KX_AI_STATE_SCRIPTED, 999);
            return true;
        // Nothing has been changed at this point, so the caller can safely try its own states.
        default: return false;
    }
}

void KX_AI_LTG_ArmouredAttack::SwitchToState(KX_AI_TM_SwitchState* message) {
    if (message == nullptr || m_pxOwner == nullptr) {
        return;
    }
    // Taken before any case runs, since the cases overwrite m_iState and FinishSwitch needs the
    // state that was left.
    const int32_t previous = m_iState;
    if (!SwitchToCommonState(message)) {
        switch (message->m_eState) {
            case KX_AI_STATE_DEFENDING:
                m_pxOwner->CreateBehaviour(KX_AI_BEHAVIOUR_AN_ATTACK_ENEMIES, KX_AI_SLOT_0, message);
                m_iState = STATE_DEFENDING;
                TellTeam(KX_AI_STATE_DEFENDING, message->m_uTargetGuid);
                m_pxOwner->ReactedToPlayerSighting();
                break;
            case KX_AI_STATE_FLEEING:
                // The team is not told of a fleeing suit.
                m_pxOwner->CreateBehaviour(KX_AI_BEHAVIOUR_AN_FLEE, KX_AI_SLOT_0, nullptr);
                m_iState = STATE_FLEEING;
                break;
            default: break;  // investigate, attack, leaking, sticky and mixed bits: ignored
        }
    }
    // Reached for ignored states too; the previous and current state are then equal.
    FinishSwitch(previous);
}

// ---- The tactical suit ----------------------------------------------------------------------------------

bool KX_AI_LTG_ArmouredTactical::NobodyOnTarget(uint32_t target) const {
    const KX_ServerEntity_AITeam* const team = m_pxOwner->GetTeam();
    // The two states are bits joined into one mask, so a member in either counts. A suit without a
    // team has nobody to leave the target to and gets true.
    return team == nullptr ||
           team->CountMembersInState(KX_AI_STATE_INVESTIGATE | KX_AI_STATE_ATTACK, target, false, false) == 0;
}

// While scrambled or defending, the requested state is replaced by a choice between investigating
// and suspicious; in other states it stands. For example, a defending suit with one counted member
// on the target turns suspicious, and with none it investigates.
void KX_AI_LTG_ArmouredTactical::HandleStateRequestMessage() {
    const KX_AI_TM_StateRequest request = m_xPendingRequest;
    uint32_t state = request.m_eState;
    const KX_ServerEntity_AITeam* const team = m_pxOwner->GetTeam();
    if (m_iState == STATE_SCRAMBLED) {
        // Scrambling is not reported to the team, so the member state can still be the one held
        // before it. A suit listed as investigating therefore takes up its investigation again,
        // even if others are on the target.
        const bool investigate = team == nullptr ||
                                 team->GetMemberState(m_pxOwner->GetGuid()) == KX_AI_STATE_INVESTIGATE ||
                                 NobodyOnTarget(request.m_uTargetGuid);
        state = investigate ? KX_AI_STATE_INVESTIGATE : KX_AI_STATE_SUSPICIOUS;
    } else if (m_iState == STATE_DEFENDING) {
        state = NobodyOnTarget(request.m_uTargetGuid) ? KX_AI_STATE_INVESTIGATE : KX_AI_STATE_SUSPICIOUS;
    }
    // Cleared before the switch, for the same reason as the attack suit's.
    ClearPendingRequest();
    SwitchTo(state, 999, request.m_uTargetGuid, request.m_eAlertSource, request.m_xPosition);
}

// After a death in the team the suit looks for the threat that needs it most: no known threat
// sends it back to guard, an unattended one is investigated, and an attended one leaves it
// suspicious.
void KX_AI_LTG_ArmouredTactical::CheckForSuspiciousBehaviourChange(KX_AI_Team_Event event) {
    if (event == KX_AI_TEAM_EVENT_THREAT_DROPPED) {
        ReconsiderAfterTeamMateStopped();
        return;
    }
    if (event != KX_AI_TEAM_EVENT_LEADER_KILLED && event != KX_AI_TEAM_EVENT_MEMBER_KILLED) {
        return;
    }
    const KX_ServerEntity_AITeam* const team = m_pxOwner->GetTeam();
    if (team == nullptr) {
        return;
    }
    uint32_t count = 0;
    const KX_ServerEntity_AITeam::ThreatPosition* const entry =
        team->FindClosestLeastAttendedThreat(count, m_pxOwner->GetMovementSystem().GetPosition());
    // Null has to be tested first: count starts at 0, which would otherwise pass for an unattended
    // threat. With an entry and a count of 1, neither branch runs.
    if (entry == nullptr) {
        SwitchTo(KX_AI_STATE_GUARD);
    } else if (count == 0) {
        SwitchTo(KX_AI_STATE_INVESTIGATE, m_pxOwner->GetGuid(), entry->m_uThreatGuid, KX_AI_ALERT_GUNFIRE,
                 entry->m_xPosition);
    }
}

// Defending is overridden because this suit fights with the AT behaviour where the heavy suits use
// the AN one. The scrambled update is inherited, as both kinds start the same behaviour for it.
void KX_AI_LTG_ArmouredTactical::UpdateInvestigateState() { ReturnToGuardWhenFinished(KX_AI_BEHAVIOUR_AT_INVESTIGATE); }
void KX_AI_LTG_ArmouredTactical::UpdateSuspiciousState() { ReturnToGuardWhenFinished(KX_AI_BEHAVIOUR_AN_SUSPICIOUS); }
void KX_AI_LTG_ArmouredTactical::UpdateDefendingState() { ReturnToGuardWhenFinished(KX_AI_BEHAVIOUR_AT_ATTACK_ENEMIES); }

// Differs from the attack suit's version in accepting investigate and refusing to flee, and in the
// behaviour it starts for defending.
void KX_AI_LTG_ArmouredTactical::SwitchToState(KX_AI_TM_SwitchState* message) {
    if (message == nullptr || m_pxOwner == nullptr) {
        return;
    }
    const int32_t previous = m_iState;
    if (!SwitchToCommonState(message)) {
        switch (message->m_eState) {
            case KX_AI_STATE_INVESTIGATE:
                m_pxOwner->CreateBehaviour(KX_AI_BEHAVIOUR_AT_INVESTIGATE, KX_AI_SLOT_0, message);
                m_iState = STATE_INVESTIGATE;
                TellTeam(KX_AI_STATE_INVESTIGATE, message->m_uTargetGuid);
                break;
            case KX_AI_STATE_DEFENDING:
                m_pxOwner->CreateBehaviour(KX_AI_BEHAVIOUR_AT_ATTACK_ENEMIES, KX_AI_SLOT_0, message);
                m_iState = STATE_DEFENDING;
                TellTeam(KX_AI_STATE_DEFENDING, message->m_uTargetGuid);
                m_pxOwner->ReactedToPlayerSighting();
                break;
            default: break;  // fleeing, attack, leaking, sticky and mixed bits: ignored
        }
    }
    FinishSwitch(previous);
}
