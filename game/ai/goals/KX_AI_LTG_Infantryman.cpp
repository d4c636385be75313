/*
 * Turns what a soldier perceives, his team's polls and pending state requests into state switches.
 * The guard update, the poll handlers and the request handler only choose a state and call
 * SwitchTo; SwitchToState carries out a switch message by filling behaviour slot 0, setting
 * m_iState and telling the team. The other updates then watch that slot and stand the soldier down
 * to guard once its behaviour has finished. Nearly every choice compares the number of members
 * already on a threat with the team's limit, and m_ucPollFlags carries the outcome of a poll back
 * to the code that speaks for it.
 */
#include "game/ai/goals/KX_AI_LTG_Infantryman.h"

#include <cfloat>
#include <new>

#include "game/actors/KX_ServerActor_NPC.h"
#include "game/ai/KX_AI_Constants.h"
#include "game/ai/KX_AI_Knowledge.h"
#include "game/ai/KX_AI_Placement_New_Support.h"
#include "game/ai/KX_AI_System.h"
#include "game/ai/KX_AI_Team_Message.h"
#include "game/ai/KX_Conversation_System.h"
#include "game/ai/KX_ServerEntity_AITeam.h"
#include "game/ai/goals/KX_AI_Behaviour_IM_AttackEnemies.h"
#include "game/ai/goals/KX_AI_Behaviour_IM_Defend.h"
#include "game/ai/goals/KX_AI_Behaviour_IM_Investigate.h"
#include "game/ai/goals/KX_AI_Behaviour_IM_Suspicious.h"
#include "game/core/KX_Connection.h"
#include "game/core/KX_Entity_System.h"
#include "game/core/KX_Game_Core.h"

namespace {
// A ragdoll: the body of a fallen team-mate.
constexpr uint16_t kRagdollClass = 37;

// Gives null when memory runs out, which AddLongTermGoal tolerates by adding no goal.
KX_AI_LongTermGoal* MakeInfantryman(KX_AI_System* owner, KX_AI_LTG_TYPE) {
    return new (std::nothrow) KX_AI_LTG_Infantryman(owner);
}
}  // namespace

KX_AI_LTG_Infantryman::KX_AI_LTG_Infantryman(KX_AI_System* owner)
    : KX_AI_LTG_Infantryman(owner, KX_AI_LTG_INFANTRYMAN) {}

KX_AI_LTG_Infantryman::KX_AI_LTG_Infantryman(KX_AI_System* owner, KX_AI_LTG_TYPE type)
    : KX_AI_LTG_Soldier(owner, type) {}

// Must run before the first infantryman goal is added: until the factory is in the table,
// AddLongTermGoal makes a default goal for this type.
void KX_AI_LTG_Infantryman::RegisterClasses() {
    KX_AI_System::RegisterGoalClass(KX_AI_LTG_INFANTRYMAN, &MakeInfantryman);
    KX_AI_Placement_New_Support::RegisterBehaviour<KX_AI_Behaviour_IM_Investigate>(KX_AI_BEHAVIOUR_IM_INVESTIGATE,
                                                                                  "IM Investigate");
    KX_AI_Placement_New_Support::RegisterBehaviour<KX_AI_Behaviour_IM_AttackEnemies>(
        KX_AI_BEHAVIOUR_IM_ATTACK_ENEMIES, "IM Attack Enemies");
    KX_AI_Placement_New_Support::RegisterBehaviour<KX_AI_Behaviour_IM_Suspicious>(KX_AI_BEHAVIOUR_IM_SUSPICIOUS,
                                                                                 "IM Suspicious");
    KX_AI_Placement_New_Support::RegisterBehaviour<KX_AI_Behaviour_IM_Defend>(KX_AI_BEHAVIOUR_IM_DEFEND, "IM Defend");
}

const char16_t* KX_AI_LTG_Infantryman::StateName(int32_t state) {
    // Indexed by the STATE_ values held in m_iState, not by the KX_AI_STATE_ values that messages
    // carry, so the order here must follow the former.
    static const char16_t* const kNames[kNumStates] = {u"none",      u"guard",    u"investigate", u"attack",
                                                       u"suspicious", u"defending", u"fleeing",     u"scrambled",
                                                       u"leaking",   u"sticky",   u"scripted"};
    return state >= 0 && state < kNumStates ? kNames[state] : u"unknown";
}

// Without a team both this and MemberLimit give 0, and since 0 < 0 is false, a soldier with no
// team always counts as being at the limit.
uint32_t KX_AI_LTG_Infantryman::CountOn(uint32_t target) const {
    const KX_ServerEntity_AITeam* const team = m_pxOwner->GetTeam();
    return team != nullptr ? team->CountMembersInState(KX_AI_STATE_INVESTIGATE | KX_AI_STATE_ATTACK, target, false, false)
                           : 0;
}

int32_t KX_AI_LTG_Infantryman::MemberLimit() const {
    const KX_ServerEntity_AITeam* const team = m_pxOwner->GetTeam();
    return team != nullptr ? team->GetTeamParameter(KX_ServerEntity_AITeam::PARAMETER_FIFTH) : 0;
}

void KX_AI_LTG_Infantryman::TeamLine(uint32_t line) const {
    // The team's GUID serves as the conversation handle, so lines from different members of one
    // team go into the same conversation.
    KX_Conversation_System::AddToConversation(static_cast<int32_t>(m_pxOwner->GetTeamGuid()), m_pxOwner->GetGuid(),
                                              line);
}

void KX_AI_LTG_Infantryman::Speak(uint32_t category) const {
    if (KX_ServerActor_NPC* const npc = m_pxOwner->GetOwnerNPC()) {
        npc->Speak(category);
    }
}

void KX_AI_LTG_Infantryman::HandleStateRequestMessage() {
    // Copied by value because the request is still needed after ClearPendingRequest.
    const KX_AI_TM_StateRequest request = m_xPendingRequest;
    uint32_t state = request.m_eState;
    // Only a soldier who is fleeing or scrambled has his request weighed against the limit; from
    // other states it is granted as asked. With a limit of 2 and two members already on the
    // target, 2 >= 2 turns even an attack request into suspicious, while with one member it
    // stands. A soldier the team already lists as investigating is exempt.
    if (m_iState == STATE_FLEEING || m_iState == STATE_SCRAMBLED) {
        const KX_ServerEntity_AITeam* const team = m_pxOwner != nullptr ? m_pxOwner->GetTeam() : nullptr;
        if (team != nullptr && team->GetMemberState(m_pxOwner->GetGuid()) != KX_AI_STATE_INVESTIGATE &&
            static_cast<int32_t>(CountOn(request.m_uTargetGuid)) >= MemberLimit()) {
            state = KX_AI_STATE_SUSPICIOUS;
        }
    }
    ClearPendingRequest();
    SwitchTo(state, 999, request.m_uTargetGuid, request.m_eAlertSource, request.m_xPosition);
}

// Runs one team poll for this soldier: the state's handler decides and switches, then the flags it
// left behind decide what is said. Scripted soldiers ignore polls altogether.
void KX_AI_LTG_Infantryman::CheckForBehaviourChange(KX_AI_TM_BehaviourPollRequest* poll) {
    if (poll == nullptr || m_pxOwner == nullptr || GetIsBeingScripted()) {
        return;
    }
    KX_ServerEntity_AITeam* const team = m_pxOwner->GetTeam();
    const KX_AI_Team_Event event = static_cast<KX_AI_Team_Event>(poll->m_eEvent);
    if (event == KX_AI_TEAM_EVENT_LEADER_KILLED && team != nullptr &&
        !team->IsMarkerActive(KX_ServerEntity_AITeam::MARKER_SK)) {
        // Marked before speaking, so that team-mates answering the same poll find the marker
        // active and do not repeat the line.
        team->AddSKEntry();
        // A fresh handle keeps this exchange apart from the team conversation that TeamLine uses.
        const int32_t handle = KX_Conversation_System::TakeNewHandle();
        KX_Conversation_System::AddToConversation(handle, m_pxOwner->GetGuid(), KX_Conversation_System::kLinePause);
        KX_Conversation_System::AddToConversation(handle, m_pxOwner->GetGuid(), kLineLeaderDown);
    }
    // Cleared before the handlers run and again at the end, so a flag from one poll cannot make
    // the soldier speak in another.
    m_ucPollFlags = 0;
    CheckForStateBehaviourChange(event, true);
    // Only a soldier who set off to investigate speaks; one who merely turned suspicious, or did
    // nothing, stays silent.
    if ((m_ucPollFlags & POLL_GOING_ITSELF) != 0 && team != nullptr) {
        switch (event) {
            case KX_AI_TEAM_EVENT_THREAT_POSTED: TeamLine(team->HasLeader() ? kLineGoing : kLineSpotted); break;
            case KX_AI_TEAM_EVENT_GUARD_NOTICED:
                TeamLine((m_ucPollFlags & POLL_BODY_ALERT) != 0 ? kLineBodyPoll : kLineGoing);
                break;
            case KX_AI_TEAM_EVENT_MEMBER_KILLED:
                // The exchange about the dead team-mate is held once while the marker is active,
                // but the line after it is spoken by each member who goes.
                if (!team->IsMarkerActive(KX_ServerEntity_AITeam::MARKER_TK)) {
                    team->AddTKEntry();
                    TeamLine(KX_Conversation_System::kLinePause);
                    TeamLine(kLineMateDown);
                    if (team->HasLeader()) {
                        // Uses the same handle as TeamLine, so the leader's answer follows the
                        // speaker's line in the same conversation.
                        KX_Conversation_System::AddToConversation(static_cast<int32_t>(m_pxOwner->GetTeamGuid()),
                                                                  team->GetLeaderGuid(), kLineLeaderAnswer);
                    }
                }
                TeamLine(kLineBodyPoll);
                break;
            default: break;
        }
    }
    m_ucPollFlags = 0;
}

// With entryAlert the pursuit takes the alert source stored with the threat, and alertSource is
// ignored; without it alertSource is used. True means a threat was found and a switch made, even
// if only to suspicious.
bool KX_AI_LTG_Infantryman::JoinThreat(uint32_t alertSource, bool entryAlert) {
    const KX_ServerEntity_AITeam* const team = m_pxOwner->GetTeam();
    if (team == nullptr) {
        return false;
    }
    uint32_t count = 0;
    const KX_ServerEntity_AITeam::ThreatPosition* const entry =
        team->FindClosestLeastAttendedThreat(count, m_pxOwner->GetMovementSystem().GetPosition());
    if (entry == nullptr) {
        return false;
    }
    // With a limit of 3, a threat that has 2 members on it gets this soldier as its third; one
    // that already has 3 only makes him suspicious.
    if (static_cast<int32_t>(count) < MemberLimit()) {
        const uint32_t source = entryAlert ? entry->m_eAlertSource : alertSource;
        SwitchTo(KX_AI_STATE_INVESTIGATE, m_pxOwner->GetGuid(), entry->m_uThreatGuid, source, entry->m_xPosition);
        m_ucPollFlags |= POLL_GOING_ITSELF;
        if (entryAlert && source == KX_AI_ALERT_FALLEN_TEAM_MATE) {
            m_ucPollFlags |= POLL_BODY_ALERT;
        }
    } else {
        // At the limit the source is gunfire whatever the caller or the entry says, and no poll
        // flag is set, so he says nothing.
        SwitchTo(KX_AI_STATE_SUSPICIOUS, m_pxOwner->GetGuid(), entry->m_uThreatGuid, KX_AI_ALERT_GUNFIRE,
                 entry->m_xPosition);
    }
    return true;
}

void KX_AI_LTG_Infantryman::CheckForGuardBehaviourChange(KX_AI_Team_Event event) {
    switch (event) {
        // A newly posted threat is treated as gunfire. The events below keep the entry's own
        // source, which is why only they can raise POLL_BODY_ALERT.
        case KX_AI_TEAM_EVENT_THREAT_POSTED: JoinThreat(KX_AI_ALERT_GUNFIRE, false); break;
        case KX_AI_TEAM_EVENT_GUARD_NOTICED:
        case KX_AI_TEAM_EVENT_LEADER_KILLED:
        case KX_AI_TEAM_EVENT_MEMBER_KILLED:
        case KX_AI_TEAM_EVENT_PLAYER_POSTED: JoinThreat(KX_AI_ALERT_GUNFIRE, true); break;
        default: break;
    }
}

// An already suspicious soldier reacts only to deaths and to dropped threats; the other events
// leave him as he is.
void KX_AI_LTG_Infantryman::CheckForSuspiciousBehaviourChange(KX_AI_Team_Event event) {
    const KX_ServerEntity_AITeam* const team = m_pxOwner->GetTeam();
    if (team == nullptr) {
        return;
    }
    if (event == KX_AI_TEAM_EVENT_LEADER_KILLED || event == KX_AI_TEAM_EVENT_MEMBER_KILLED) {
        uint32_t count = 0;
        const KX_ServerEntity_AITeam::ThreatPosition* const entry =
            team->FindClosestLeastAttendedThreat(count, m_pxOwner->GetMovementSystem().GetPosition());
        if (entry == nullptr) {
            SwitchTo(KX_AI_STATE_GUARD);
        } else if (static_cast<int32_t>(count) < MemberLimit()) {
            SwitchTo(KX_AI_STATE_INVESTIGATE, m_pxOwner->GetGuid(), entry->m_uThreatGuid, KX_AI_ALERT_GUNFIRE,
                     entry->m_xPosition);
            m_ucPollFlags |= POLL_GOING_ITSELF;
        }
    } else if (event == KX_AI_TEAM_EVENT_THREAT_DROPPED) {
        // The last threat is gone, so there is nothing left to watch. While others remain he picks
        // again, and may go himself if the drop left room.
        if (team->GetNumTPEntries() == 0) {
            SwitchTo(KX_AI_STATE_GUARD);
        } else {
            JoinThreat(KX_AI_ALERT_GUNFIRE, false);
        }
    }
}

// A defender leaves his post only over a death, by the suspicious rules: to guard if no threat is
// listed, to investigate if there is room, otherwise he goes on defending. Dropped threats do not
// move him.
void KX_AI_LTG_Infantryman::CheckForDefendingBehaviourChange(KX_AI_Team_Event event) {
    if (event == KX_AI_TEAM_EVENT_LEADER_KILLED || event == KX_AI_TEAM_EVENT_MEMBER_KILLED) {
        CheckForSuspiciousBehaviourChange(event);
    }
}

uint32_t KX_AI_LTG_Infantryman::GuardAlertSource(const KX_AI_Knowledge& knowledge) {
    switch (knowledge.m_eOrigin) {
        case KX_AI_KNOWLEDGE_SEEN: return KX_AI_ALERT_SIGHTING;
        case KX_AI_KNOWLEDGE_HEARD:
            // Sounds are told apart by m_usDetail. A detail with no case of its own, such as 2 or
            // 3, counts as gunfire, and so does an origin not listed in the outer switch.
            switch (knowledge.m_usDetail) {
                case 0: return 5;
                case 1:
                case 5: return KX_AI_ALERT_MOVEMENT;
                case 4: return KX_AI_ALERT_BULLET_IMPACT;
                case 6: return KX_AI_ALERT_EXPLOSION;
                default: return KX_AI_ALERT_GUNFIRE;
            }
        case KX_AI_KNOWLEDGE_FELT: return KX_AI_ALERT_HIT_OR_GRENADE;
        default: return KX_AI_ALERT_GUNFIRE;
    }
}

// The best knowledge is dealt with first, and a body is considered only when there is none. Either
// way the soldier switches first and the team is polled afterwards.
void KX_AI_LTG_Infantryman::UpdateGuardState() {
    if (m_pxOwner == nullptr) {
        return;
    }
    KX_ServerEntity_AITeam* const team = m_pxOwner->GetTeam();
    KX_AI_Knowledge_System& knowledge = m_pxOwner->GetKnowledgeSystem();
    const KX_AI_Knowledge* const best = knowledge.GetBestKnowledge();
    if (best != nullptr) {
        // All that is needed from best is copied out before the switch, and the pointer is not
        // read after it.
        const uint32_t source = GuardAlertSource(*best);
        const uint32_t target = best->m_uGuid;
        const Tavik_Vector_3 position = best->m_xPosition;
        const bool hit = best->m_eOrigin == KX_AI_KNOWLEDGE_FELT;
        // A script that combat may not stop stays in force: he investigates without regard to the
        // limit, says nothing and does not poll the team.
        if (GetIsBeingScripted() && !GetStopScriptingOnCombat()) {
            SwitchTo(KX_AI_STATE_INVESTIGATE, m_pxOwner->GetGuid(), target, source, position);
            return;
        }
        // Scripting has to end before the switch, because SwitchToState keeps a scripted soldier's
        // new state from the team.
        SetIsBeingScripted(false);
        SetStopScriptingOnCombat(false);
        // Counted before he switches, so he is not yet among the pursuers on account of this
        // sighting. With a limit of 2 and one member on the target, 1 < 2 sends him to
        // investigate; with two he holds back.
        const bool underLimit = static_cast<int32_t>(CountOn(target)) < MemberLimit();
        SwitchTo(underLimit ? KX_AI_STATE_INVESTIGATE : KX_AI_STATE_SUSPICIOUS, m_pxOwner->GetGuid(), target, source,
                 position);
        // A soldier alerted by being hit does not call out that he has spotted something.
        if (!hit) {
            TeamLine(kLineSpotted);
        }
        if (team != nullptr) {
            team->RequestTeamMemberBehaviourPoll(KX_AI_TEAM_EVENT_GUARD_NOTICED, m_pxOwner->GetGuid());
        }
        return;
    }
    const KX_AI_Knowledge* const body = knowledge.GetClosestKnowledgeClass(kRagdollClass, KX_AI_KNOWLEDGE_SEEN, 1.0e30f);
    if (body == nullptr) {
        return;
    }
    // Copied for the same reason as above: the switch comes before anything else is done.
    const Tavik_Vector_3 position = body->m_xPosition;
    // If combat may not stop the script, the flag stays set. He still goes to the body and speaks,
    // but the team is not polled.
    if (GetIsBeingScripted() && GetStopScriptingOnCombat()) {
        SetIsBeingScripted(false);
        SetStopScriptingOnCombat(false);
    }
    // A body has no target to count pursuers on, so the member limit is not consulted and he
    // always investigates.
    SwitchTo(KX_AI_STATE_INVESTIGATE, m_pxOwner->GetGuid(), kPositionOnlyTarget, KX_AI_ALERT_FALLEN_TEAM_MATE,
             position);
    TeamLine(kLineBody);
    if (!GetIsBeingScripted() && team != nullptr) {
        team->RequestTeamMemberBehaviourPoll(KX_AI_TEAM_EVENT_GUARD_NOTICED, m_pxOwner->GetGuid());
    }
}

void KX_AI_LTG_Infantryman::ReturnToGuardWhenFinished(KX_AI_BEHAVIOUR_ID id) {
    if (m_pxOwner == nullptr) {
        return;
    }
    bool in = false;
    bool finished = false;
    // Only finished matters; in is there because the call fills both.
    m_pxOwner->InBehaviour(in, finished, id, KX_AI_SLOT_0);
    if (finished) {
        StandDown();
    }
}

// Each of these must name the behaviour that was put in slot 0 on entering the state, or the
// update would be watching for the wrong one.
void KX_AI_LTG_Infantryman::UpdateInvestigateState() { ReturnToGuardWhenFinished(KX_AI_BEHAVIOUR_IM_INVESTIGATE); }
// Asks the virtual that SwitchToState also uses, so a kind that replaces the attack behaviour is
// watched for its own.
void KX_AI_LTG_Infantryman::UpdateAttackState() { ReturnToGuardWhenFinished(AttackBehaviourId()); }
void KX_AI_LTG_Infantryman::UpdateSuspiciousState() { ReturnToGuardWhenFinished(KX_AI_BEHAVIOUR_IM_SUSPICIOUS); }
void KX_AI_LTG_Infantryman::UpdateDefendingState() { ReturnToGuardWhenFinished(KX_AI_BEHAVIOUR_IM_DEFEND); }
void KX_AI_LTG_Infantryman::UpdateFleeingState() { ReturnToGuardWhenFinished(KX_AI_BEHAVIOUR_SHARED_FLEE); }
void KX_AI_LTG_Infantryman::UpdateScrambledState() { ReturnToGuardWhenFinished(KX_AI_BEHAVIOUR_SHARED_SCRAMBLED); }

// Without a team he does not stand down at all and keeps his present state. With one he always
// goes to guard; the conditions below only decide whether he speaks first.
void KX_AI_LTG_Infantryman::SwitchToGuardAsLastResort() {
    KX_ServerEntity_AITeam* const team = m_pxOwner != nullptr ? m_pxOwner->GetTeam() : nullptr;
    if (team == nullptr) {
        return;
    }
    if (!KX_Game_Core::AreAllLocalPlayersDead() && !team->IsMarkerActive(KX_ServerEntity_AITeam::MARKER_FI)) {
        // The comms display's "Nothing to report" for 5 s does nothing on this console.
        const KX_ServerActor_NPC* const npc = m_pxOwner->GetOwnerNPC();
        if (npc != nullptr && KX_Entity_System::IsNorther(npc->GetCharType())) {
            // Entered only by a soldier who really speaks, so one of another kind does not use up
            // the team's line.
            team->AddFIEntry();
            // The line follows the flag alone: it is set by a switch made out of the attack state.
            const bool afterAttack = (m_ucFlags & FLAG_CAME_FROM_ATTACK) != 0;
            // Going from attack to investigate sets the flag, so standing down then gives the
            // after-attack line. Going from guard straight to attack clears it, so standing down
            // from there gives the other line.
            Speak(afterAttack ? kLineNothingAfterAttack : kLineNothingAfterInvestigate);
        }
    }
    SwitchTo(KX_AI_STATE_GUARD);
}

void KX_AI_LTG_Infantryman::AnnounceAttack(const KX_AI_TM_SwitchState& message) {
    KX_ServerEntity_AITeam* const team = m_pxOwner->GetTeam();
    // Squared distance against squared range, which avoids a square root.
    const float distanceSq = message.m_xPosition.SqdDistanceTo(m_pxOwner->GetMovementSystem().GetPosition());
    // The gasp is for a close target on his first attack, since SwitchToState sets
    // FLAG_HAS_ATTACKED on any switch made while attacking. It adds no ST entry, so the team can
    // still call out this target later.
    if (distanceSq < KX_AI_Constants::fMAX_GASP_RANGE_SQ && (m_ucFlags & FLAG_HAS_ATTACKED) == 0) {
        Speak(kLineGasp);
    } else if (team != nullptr && !team->GetIsSTEntry(message.m_uTargetGuid)) {
        Speak(kLineTargetCall);
        team->AddSTEntry(message.m_uTargetGuid);
    }
}

// The order matters: flags from the old state first, because the announcements and the stand-down
// read them, then the behaviour and m_iState, then the team, and last the alert status drawn from
// the new state.
void KX_AI_LTG_Infantryman::SwitchToState(KX_AI_TM_SwitchState* message) {
    if (message == nullptr || m_pxOwner == nullptr) {
        return;
    }
    const int32_t previous = m_iState;
    if (m_iState == STATE_ATTACK) {
        // FLAG_CAME_FROM_ATTACK describes only the latest switch and is cleared by the next one
        // made from another state, while FLAG_HAS_ATTACKED is left standing.
        SetFlag(FLAG_CAME_FROM_ATTACK | FLAG_HAS_ATTACKED, true);
    } else {
        SetFlag(FLAG_CAME_FROM_ATTACK, false);
    }
    KX_ServerEntity_AITeam* const team = m_pxOwner->GetTeam();
    // The team goes on counting a scripted soldier in his former state unless his kind overrides
    // TellsTeamWhileScripted.
    const bool scripted = GetIsBeingScripted() && !TellsTeamWhileScripted();
    const uint32_t ownGuid = m_pxOwner->GetGuid();
    auto tellTeam = [&](uint32_t state, uint32_t target) {
        if (!scripted && team != nullptr) {
            team->UpdateMemberState(ownGuid, state, target);
        }
    };
    switch (message->m_eState) {
        case KX_AI_STATE_GUARD: {
            KX_AI_GuardParameters& guard = m_pxOwner->GetGuardParameters();
            // Patrol points win over a guard zone when both are set.
            if (guard.m_pxPatrolPoints != nullptr) {
                m_pxOwner->CreateBehaviour(KX_AI_BEHAVIOUR_SHARED_GUARD_PATROL, KX_AI_SLOT_0, &guard);
                m_iState = STATE_GUARD;
            } else if (guard.m_uGuardZoneGuid != 999) {
                m_pxOwner->CreateBehaviour(KX_AI_BEHAVIOUR_SHARED_GUARD_AREA, KX_AI_SLOT_0, &guard);
                m_iState = STATE_GUARD;
            }
            tellTeam(KX_AI_STATE_GUARD, 999);
            break;
        }
        case KX_AI_STATE_INVESTIGATE:
            // Called before the behaviour is created and m_iState changes, so an override still
            // sees the state he is leaving.
            AnnounceInvestigate(*message);
            m_pxOwner->CreateBehaviour(KX_AI_BEHAVIOUR_IM_INVESTIGATE, KX_AI_SLOT_0, message);
            m_iState = STATE_INVESTIGATE;
            tellTeam(KX_AI_STATE_INVESTIGATE, message->m_uTargetGuid);
            break;
        case KX_AI_STATE_ATTACK:
            AnnounceAttack(*message);
            m_pxOwner->CreateBehaviour(AttackBehaviourId(), KX_AI_SLOT_0, message);
            m_iState = STATE_ATTACK;
            if (!scripted) {
                tellTeam(KX_AI_STATE_ATTACK, message->m_uTargetGuid);
                // Held back for a scripted soldier, unlike in the defending case below, where it
                // is called regardless.
                m_pxOwner->ReactedToPlayerSighting();
            }
            break;
        case KX_AI_STATE_SUSPICIOUS:
            m_pxOwner->CreateBehaviour(KX_AI_BEHAVIOUR_IM_SUSPICIOUS, KX_AI_SLOT_0, message);
            m_iState = STATE_SUSPICIOUS;
            tellTeam(KX_AI_STATE_SUSPICIOUS, message->m_uTargetGuid);
            break;
        case KX_AI_STATE_DEFENDING:
            m_pxOwner->CreateBehaviour(KX_AI_BEHAVIOUR_IM_DEFEND, KX_AI_SLOT_0, message);
            m_iState = STATE_DEFENDING;
            tellTeam(KX_AI_STATE_DEFENDING, message->m_uTargetGuid);
            m_pxOwner->ReactedToPlayerSighting();
            break;
        case KX_AI_STATE_FLEEING:
        case KX_AI_STATE_SCRAMBLED:
        case KX_AI_STATE_LEAKING:
        case KX_AI_STATE_STICKY:
            // The panic and stuck states are handed on whole; nothing is reported to the team from
            // here.
            SwitchToSharedState(message);
            break;
        case KX_AI_STATE_SCRIPTED:
            // No behaviour is created for this state, and what the team hears is left to the hook,
            // which by default says nothing.
            m_iState = STATE_SCRIPTED;
            TellTeamOfScripting(*message);
            break;
        default: break;
    }
    // Every state but guard counts as alerted, scripted included, so this must come after m_iState
    // has been set.
    m_pxOwner->GetTacticalSystem().SetIsAlerted(m_iState != STATE_GUARD);
    m_pxOwner->UpdateNPCStatus();
    // Switching to the state he is already in restarts the behaviour but is not logged.
    if (m_iState != previous) {
        KX_Connection::Log(2, u"NPC %u: %s -> %s", ownGuid, StateName(previous), StateName(m_iState));
    }
}
