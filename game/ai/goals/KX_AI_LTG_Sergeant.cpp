/*
 * Decides whether a sergeant goes after a threat or holds back and leaves it to the team. On team
 * events a leader weighs the available members against MemberLimit, while a sergeant who does not
 * lead weighs a count for the threat. CheckForBehaviourChange runs the handler for the current
 * state, which may switch state and set sergeant flags, and then picks the spoken line from them.
 * UpdateGuardState starts the chain from the sergeant's own knowledge and has the team polled.
 * Update claims the lead first, which the later decisions rest on.
 */
#include "game/ai/goals/KX_AI_LTG_Sergeant.h"

#include <new>

#include "game/actors/KX_ServerActor_NPC.h"
#include "game/ai/KX_AI_Constants.h"
#include "game/ai/KX_AI_Knowledge.h"
#include "game/ai/KX_AI_System.h"
#include "game/ai/KX_AI_Team_Message.h"
#include "game/ai/KX_Conversation_System.h"
#include "game/ai/KX_ServerEntity_AITeam.h"
#include "game/core/KX_Connection.h"
#include "game/core/KX_Entity_System.h"
#include "game/core/KX_Game_Core.h"

namespace {
// A ragdoll: the body of a fallen team-mate.
constexpr uint16_t kRagdollClass = 37;

KX_AI_LongTermGoal* MakeSergeant(KX_AI_System* owner, KX_AI_LTG_TYPE) {
    return new (std::nothrow) KX_AI_LTG_Sergeant(owner);
}
}  // namespace

KX_AI_LTG_Sergeant::KX_AI_LTG_Sergeant(KX_AI_System* owner) : KX_AI_LTG_Infantryman(owner, KX_AI_LTG_SERGEANT) {}

void KX_AI_LTG_Sergeant::RegisterClasses() { KX_AI_System::RegisterGoalClass(KX_AI_LTG_SERGEANT, &MakeSergeant); }

bool KX_AI_LTG_Sergeant::IsLeader() const {
    const KX_ServerEntity_AITeam* const team = m_pxOwner->GetTeam();
    return team != nullptr && team->HasLeader() && team->GetLeaderGuid() == m_pxOwner->GetGuid();
}

// Gives 0 without a team, so under any limit above 0 a sergeant on its own goes itself.
uint32_t KX_AI_LTG_Sergeant::Available() const {
    const KX_ServerEntity_AITeam* const team = m_pxOwner->GetTeam();
    return team != nullptr ? team->GetAvailableMemberCount() : 0;
}

bool KX_AI_LTG_Sergeant::Update() {
    // Until it has somewhere to guard, the sergeant keeps claiming the lead: of two sergeants that both
    // wait, the one updated last leads.
    if (m_iState == STATE_NONE && m_pxOwner != nullptr) {
        if (KX_ServerEntity_AITeam* const team = m_pxOwner->GetTeam()) {
            if (!(team->HasLeader() && team->GetLeaderGuid() == m_pxOwner->GetGuid())) {
                KX_Connection::Log(2, u"NPC %u leads team %u", m_pxOwner->GetGuid(), m_pxOwner->GetTeamGuid());
            }
            team->SetAsLeader(m_pxOwner->GetGuid());
        }
    }
    return KX_AI_LTG_Infantryman::Update();
}

// Clears the pending bit as it adds the animation flag, so one decision to signal gives one
// request. Without an owner the bit stays set for a later call.
void KX_AI_LTG_Sergeant::ApplyFlags() {
    if ((m_ucSergeantFlags & SERGEANT_SIGNAL_PENDING) != 0 && m_pxOwner != nullptr) {
        m_ucSergeantFlags = static_cast<uint8_t>(m_ucSergeantFlags & ~SERGEANT_SIGNAL_PENDING);
        m_pxOwner->GetCurrentAnimRequests().AddFlag(kAnimSignal);
    }
}

// Only a fleeing or scrambled sergeant with a team is held to the limit; others get the state that
// was asked for. With a limit of 2, a leader is let through with 1 member available and turns
// suspicious with 2.
void KX_AI_LTG_Sergeant::HandleStateRequestMessage() {
    const KX_AI_TM_StateRequest request = m_xPendingRequest;
    uint32_t state = request.m_eState;
    const KX_ServerEntity_AITeam* const team = m_pxOwner != nullptr ? m_pxOwner->GetTeam() : nullptr;
    if ((m_iState == STATE_FLEEING || m_iState == STATE_SCRAMBLED) && team != nullptr) {
        bool allowed = false;
        if (IsLeader()) {
            allowed = static_cast<int32_t>(Available()) < MemberLimit();
        } else {
            // One the team already lists as investigating is let through even when the count on
            // the target has reached the limit.
            allowed = team->GetMemberState(m_pxOwner->GetGuid()) == KX_AI_STATE_INVESTIGATE ||
                      static_cast<int32_t>(CountOn(request.m_uTargetGuid)) < MemberLimit();
        }
        if (!allowed) {
            state = KX_AI_STATE_SUSPICIOUS;
        }
    }
    // Clearing before the switch is possible because the request was copied at the top.
    ClearPendingRequest();
    SwitchTo(state, 999, request.m_uTargetGuid, request.m_eAlertSource, request.m_xPosition);
}

void KX_AI_LTG_Sergeant::CheckForBehaviourChange(KX_AI_TM_BehaviourPollRequest* poll) {
    if (poll == nullptr || m_pxOwner == nullptr) {
        return;
    }
    KX_ServerEntity_AITeam* const team = m_pxOwner->GetTeam();
    const KX_AI_Team_Event event = static_cast<KX_AI_Team_Event>(poll->m_eEvent);
    if (event == KX_AI_TEAM_EVENT_LEADER_KILLED && team != nullptr && !team->HasLeader()) {
        // Taken before the state check below, so that the sergeant decides as leader in this same
        // poll. The first sergeant polled gets the lead; a later one finds a leader and leaves it.
        team->SetAsLeader(m_pxOwner->GetGuid());
        KX_Connection::Log(2, u"NPC %u leads team %u", m_pxOwner->GetGuid(), m_pxOwner->GetTeamGuid());
    }
    // Emptied before the decision, so that the two bits read below come from this poll and not
    // from an earlier one.
    ClearPollFlags();
    CheckForStateBehaviourChange(event, true);
    const bool going = (m_ucSergeantFlags & SERGEANT_GOING_ITSELF) != 0;
    const bool stayingBack = (m_ucSergeantFlags & SERGEANT_STAYING_BACK) != 0;
    switch (event) {
        case KX_AI_TEAM_EVENT_GUARD_NOTICED:
            if (going) {
                TeamLine(kLineGoingMyself);
            } else if (stayingBack) {
                TeamLine(kLineStayBack);
            }
            break;
        case KX_AI_TEAM_EVENT_MEMBER_KILLED:
            if (going) {
                TeamLine(KX_Conversation_System::kLinePause);
                TeamLine(kLineGoingMyself);
            }
            break;
        case KX_AI_TEAM_EVENT_THREAT_POSTED: TeamLine(kLineMenGo); break;
        default: break;
    }
    ClearPollFlags();
}

void KX_AI_LTG_Sergeant::SwitchOnThreat(uint32_t state, const KX_ServerEntity_AITeam::ThreatPosition& entry) {
    SwitchTo(state, m_pxOwner->GetGuid(), entry.m_uThreatGuid, KX_AI_ALERT_GUNFIRE, entry.m_xPosition);
}

// For a limit of 2: a leader goes with 1 member available and stays back with 2, while a sergeant
// who does not lead goes at a count of 1 and turns suspicious at 2. Only the leader's branch sets
// flags, so the others get no going or staying line. A null entry changes nothing.
void KX_AI_LTG_Sergeant::DecideOnThreat(const KX_ServerEntity_AITeam::ThreatPosition* entry, uint32_t count,
                                        bool signal) {
    if (entry == nullptr) {
        return;
    }
    if (!IsLeader()) {
        SwitchOnThreat(static_cast<int32_t>(count) < MemberLimit() ? KX_AI_STATE_INVESTIGATE : KX_AI_STATE_SUSPICIOUS,
                       *entry);
        return;
    }
    if (static_cast<int32_t>(Available()) < MemberLimit()) {
        SwitchOnThreat(KX_AI_STATE_INVESTIGATE, *entry);
        SetSergeantFlag(SERGEANT_GOING_ITSELF);
    } else {
        SwitchOnThreat(KX_AI_STATE_SUSPICIOUS, *entry);
        SetSergeantFlag(SERGEANT_STAYING_BACK);
        if (signal) {
            SetSergeantFlag(SERGEANT_SIGNAL_PENDING);
        }
        KX_Connection::Log(2, u"NPC %u stays back and sends its men", m_pxOwner->GetGuid());
    }
}

void KX_AI_LTG_Sergeant::CheckForGuardBehaviourChange(KX_AI_Team_Event event) {
    // The range test relies on the order of the event enum: a new event placed between the two
    // ends would be let in.
    if (event == KX_AI_TEAM_EVENT_THREAT_DROPPED || event < KX_AI_TEAM_EVENT_GUARD_NOTICED ||
        event > KX_AI_TEAM_EVENT_PLAYER_POSTED) {
        return;
    }
    const KX_ServerEntity_AITeam* const team = m_pxOwner->GetTeam();
    if (team == nullptr) {
        return;
    }
    uint32_t count = 0;
    const KX_ServerEntity_AITeam::ThreatPosition* const entry =
        team->FindClosestLeastAttendedThreat(count, m_pxOwner->GetMovementSystem().GetPosition());
    DecideOnThreat(entry, count, true);
}

// After a death, a sergeant who does not lead and finds the count at the limit keeps its state,
// where DecideOnThreat would make it suspicious. This matters because defending sergeants come
// through here too: they leave defence only to go themselves or when no threat is left.
void KX_AI_LTG_Sergeant::CheckForSuspiciousBehaviourChange(KX_AI_Team_Event event) {
    const KX_ServerEntity_AITeam* const team = m_pxOwner->GetTeam();
    if (team == nullptr) {
        return;
    }
    const Tavik_Vector_3 position = m_pxOwner->GetMovementSystem().GetPosition();
    if (event == KX_AI_TEAM_EVENT_LEADER_KILLED || event == KX_AI_TEAM_EVENT_MEMBER_KILLED) {
        uint32_t count = 0;
        const KX_ServerEntity_AITeam::ThreatPosition* const entry = team->FindClosestLeastAttendedThreat(count, position);
        if (entry == nullptr) {
            SwitchTo(KX_AI_STATE_GUARD);
        } else if (IsLeader()) {
            if (static_cast<int32_t>(Available()) < MemberLimit()) {
                SwitchOnThreat(KX_AI_STATE_INVESTIGATE, *entry);
                SetSergeantFlag(SERGEANT_GOING_ITSELF);
            } else {
                // The state stays: the men are enough.
                SetSergeantFlag(SERGEANT_STAYING_BACK);
            }
        } else if (static_cast<int32_t>(count) < MemberLimit()) {
            SwitchOnThreat(KX_AI_STATE_INVESTIGATE, *entry);
        }
    } else if (event == KX_AI_TEAM_EVENT_THREAT_DROPPED) {
        if (team->GetNumTPEntries() == 0) {
            SwitchTo(KX_AI_STATE_GUARD);
            return;
        }
        uint32_t count = 0;
        DecideOnThreat(team->FindClosestLeastAttendedThreat(count, position), count, false);
    }
}

// A dropped threat is passed over, so it does not send a defending sergeant back to guard. The
// qualified call keeps to this class's version even if a derived class overrides the method.
void KX_AI_LTG_Sergeant::CheckForDefendingBehaviourChange(KX_AI_Team_Event event) {
    if (event == KX_AI_TEAM_EVENT_LEADER_KILLED || event == KX_AI_TEAM_EVENT_MEMBER_KILLED) {
        KX_AI_LTG_Sergeant::CheckForSuspiciousBehaviourChange(event);
    }
}

void KX_AI_LTG_Sergeant::UpdateGuardState() {
    if (m_pxOwner == nullptr) {
        return;
    }
    KX_ServerEntity_AITeam* const team = m_pxOwner->GetTeam();
    const uint32_t available = Available();
    const bool goItself = static_cast<int32_t>(available) < MemberLimit();
    KX_AI_Knowledge_System& knowledge = m_pxOwner->GetKnowledgeSystem();
    if (const KX_AI_Knowledge* const best = knowledge.GetBestKnowledge()) {
        // The values are copied out first, so nothing after SwitchTo reads through best.
        const uint32_t source = GuardAlertSource(*best);
        const bool hit = best->m_eOrigin == KX_AI_KNOWLEDGE_FELT;
        const uint32_t target = best->m_uGuid;
        const Tavik_Vector_3 position = best->m_xPosition;
        SwitchTo(goItself ? KX_AI_STATE_INVESTIGATE : KX_AI_STATE_SUSPICIOUS, m_pxOwner->GetGuid(), target, source,
                 position);
        if (!goItself) {
            KX_Connection::Log(2, u"NPC %u stays back and sends its men", m_pxOwner->GetGuid());
        }
        if (!hit) {
            TeamLine(kLineSpotted);
        }
        // Does not depend on goItself: with 1 member available and a limit of 2, the sergeant goes
        // and still sends its man.
        if (available > 0) {
            TeamLine(kLineMenGo);
        }
        if (team != nullptr) {
            team->RequestTeamMemberBehaviourPoll(KX_AI_TEAM_EVENT_GUARD_NOTICED, m_pxOwner->GetGuid());
        }
        return;
    }
    // Reached only when there is no best knowledge. The huge range leaves distance out of the
    // test, so the closest body seen counts however far off it lies.
    const KX_AI_Knowledge* const body = knowledge.GetClosestKnowledgeClass(kRagdollClass, KX_AI_KNOWLEDGE_SEEN, 1.0e30f);
    if (body == nullptr) {
        return;
    }
    const Tavik_Vector_3 position = body->m_xPosition;
    SwitchTo(goItself ? KX_AI_STATE_INVESTIGATE : KX_AI_STATE_SUSPICIOUS, m_pxOwner->GetGuid(), kPositionOnlyTarget,
             KX_AI_ALERT_FALLEN_TEAM_MATE, position);
    TeamLine(kLineBody);
    if (team != nullptr) {
        team->RequestTeamMemberBehaviourPoll(KX_AI_TEAM_EVENT_GUARD_NOTICED, m_pxOwner->GetGuid());
    }
}

// The spoken line and the team's entry need all the conditions to hold; the return to guard
// happens either way. The owner must not be null.
void KX_AI_LTG_Sergeant::StandDown() {
    KX_ServerEntity_AITeam* const team = m_pxOwner->GetTeam();
    const KX_ServerActor_NPC* const npc = m_pxOwner->GetOwnerNPC();
    if (team != nullptr && !KX_Game_Core::AreAllLocalPlayersDead() &&
        !team->IsMarkerActive(KX_ServerEntity_AITeam::MARKER_FI) && npc != nullptr &&
        KX_Entity_System::IsNorther(npc->GetCharType()) && (m_ucFlags & FLAG_CAME_FROM_ATTACK) != 0) {
        team->AddFIEntry();
        Speak(kLineNothingAfterInvestigate);
    }
    SwitchTo(KX_AI_STATE_GUARD);
}

// Both sides of the comparison are squared, which saves a root: a range of 10 would be held as
// 100, and a target at exactly that range gets no call. The entry is added along with the call, so
// that a team-mate who finds it does not call the same target again.
void KX_AI_LTG_Sergeant::AnnounceAttack(const KX_AI_TM_SwitchState& message) {
    KX_ServerEntity_AITeam* const team = m_pxOwner->GetTeam();
    const float distanceSq = message.m_xPosition.SqdDistanceTo(m_pxOwner->GetMovementSystem().GetPosition());
    if (distanceSq > KX_AI_Constants::fMAX_GASP_RANGE_SQ && (m_ucFlags & FLAG_HAS_ATTACKED) == 0 && team != nullptr &&
        !team->GetIsSTEntry(message.m_uTargetGuid)) {
        Speak(kLineTargetCall);
        team->AddSTEntry(message.m_uTargetGuid);
    }
}

// The message is not used: the team is told of the scripted state whatever the switch was about,
// and without a team nothing happens.
void KX_AI_LTG_Sergeant::TellTeamOfScripting(const KX_AI_TM_SwitchState&) {
    if (KX_ServerEntity_AITeam* const team = m_pxOwner->GetTeam()) {
        team->UpdateMemberState(m_pxOwner->GetGuid(), KX_AI_STATE_SCRIPTED, 999);
    }
}
