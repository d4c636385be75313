/*
 * Adapts the infantryman's goal to a different attack behaviour and different reactions to team
 * events. A poll from the team enters through CheckForBehaviourChange, which passes the event on
 * to the check for the current state. The remaining overrides decide what is said and what the
 * team is told around a switch. All of them work on the state and flags inherited from the
 * infantryman.
 */
#include "game/ai/goals/KX_AI_LTG_EliteSkirmer.h"

#include <new>

#include "game/ai/KX_AI_Placement_New_Support.h"
#include "game/ai/KX_AI_System.h"
#include "game/ai/KX_ServerEntity_AITeam.h"
#include "game/ai/goals/KX_AI_Behaviour_ET_AttackEnemies.h"
#include "game/core/KX_Game_Core.h"

namespace {
KX_AI_LongTermGoal* MakeElite(KX_AI_System* owner, KX_AI_LTG_TYPE) {
    return new (std::nothrow) KX_AI_LTG_EliteSkirmer(owner);
}
}  // namespace

KX_AI_LTG_EliteSkirmer::KX_AI_LTG_EliteSkirmer(KX_AI_System* owner)
    : KX_AI_LTG_Infantryman(owner, KX_AI_LTG_ELITE_SKIRMER) {}

void KX_AI_LTG_EliteSkirmer::RegisterClasses() {
    KX_AI_System::RegisterGoalClass(KX_AI_LTG_ELITE_SKIRMER, &MakeElite);
    KX_AI_Placement_New_Support::RegisterBehaviour<KX_AI_Behaviour_ET_AttackEnemies>(KX_AI_BEHAVIOUR_ET_ATTACK_ENEMIES,
                                                                                    "ET Attack Enemies");
}

// Looks for the attack behaviour in slots 0 to 2 and asks it. The id test is what makes the
// downcast valid, so the id must stay registered to that one class. The result is 0 without an
// owner, outside the attack state, or when no slot holds the behaviour.
float KX_AI_LTG_EliteSkirmer::GetDesiredMoveDistance() const {
    if (m_iState != STATE_ATTACK || m_pxOwner == nullptr) {
        return 0.0f;
    }
    for (int32_t slot = 0; slot < 3; ++slot) {
        const KX_AI_Behaviour* const behaviour = m_pxOwner->GetBehaviour(slot);
        if (behaviour != nullptr && behaviour->GetId() == KX_AI_BEHAVIOUR_ET_ATTACK_ENEMIES) {
            return static_cast<const KX_AI_Behaviour_ET_AttackEnemies*>(behaviour)->GetDesiredMoveDistance();
        }
    }
    return 0.0f;
}

// A scripted elite ignores polls entirely, and its poll flags then stay untouched; otherwise they
// are cleared once the event has been dealt with.
void KX_AI_LTG_EliteSkirmer::CheckForBehaviourChange(KX_AI_TM_BehaviourPollRequest* poll) {
    if (poll == nullptr || m_pxOwner == nullptr || GetIsBeingScripted()) {
        return;
    }
    const KX_AI_Team_Event event = static_cast<KX_AI_Team_Event>(poll->m_eEvent);
    CheckForStateBehaviourChange(event, false);
    m_ucPollFlags = 0;
}

void KX_AI_LTG_EliteSkirmer::CheckForGuardBehaviourChange(KX_AI_Team_Event event) {
    switch (event) {
        case KX_AI_TEAM_EVENT_THREAT_POSTED: JoinThreat(KX_AI_ALERT_GUNFIRE, false); break;
        case KX_AI_TEAM_EVENT_GUARD_NOTICED:
        case KX_AI_TEAM_EVENT_LEADER_KILLED:
        case KX_AI_TEAM_EVENT_MEMBER_KILLED: JoinThreat(KX_AI_ALERT_GUNFIRE, true); break;
        default: break;
    }
}

// The early return needs all of this at once: the event is a dropped threat, the team still has
// threat entries, and this NPC is the leader. In every other case the infantryman's rule decides.
void KX_AI_LTG_EliteSkirmer::CheckForSuspiciousBehaviourChange(KX_AI_Team_Event event) {
    const KX_ServerEntity_AITeam* const team = m_pxOwner->GetTeam();
    if (event == KX_AI_TEAM_EVENT_THREAT_DROPPED && team != nullptr && team->GetNumTPEntries() > 0 &&
        team->GetLeaderGuid() == m_pxOwner->GetGuid()) {
        // A leading elite keeps watching while threats remain.
        return;
    }
    KX_AI_LTG_Infantryman::CheckForSuspiciousBehaviourChange(event);
}

void KX_AI_LTG_EliteSkirmer::AnnounceInvestigate(const KX_AI_TM_SwitchState& message) {
    // Tests the state being left, so this has to run before m_iState changes. A hit or grenade
    // draws no line, since nothing was spotted.
    if (m_iState == STATE_GUARD && message.m_eAlertSource != KX_AI_ALERT_HIT_OR_GRENADE) {
        Speak(kLineSpotted);
    }
}

void KX_AI_LTG_EliteSkirmer::TellTeamOfScripting(const KX_AI_TM_SwitchState& message) {
    if (KX_ServerEntity_AITeam* const team = m_pxOwner->GetTeam()) {
        team->UpdateMemberState(m_pxOwner->GetGuid(), KX_AI_STATE_SCRIPTED, message.m_uTargetGuid);
    }
}

// Without a team nothing happens and the state is kept. With one, the switch to guard is made
// whether or not a line is spoken.
void KX_AI_LTG_EliteSkirmer::StandDown() {
    KX_ServerEntity_AITeam* const team = m_pxOwner->GetTeam();
    if (team == nullptr) {
        return;
    }
    // The elite reads the stand-down marker but never sets it, so elites standing down together all speak.
    if (!KX_Game_Core::AreAllLocalPlayersDead() && !team->IsMarkerActive(KX_ServerEntity_AITeam::MARKER_FI)) {
        // The flag picks the line: one for a soldier who came from an attack, another for one who
        // had only been looking.
        Speak((m_ucFlags & FLAG_CAME_FROM_ATTACK) != 0 ? kLineNothingAfterAttack : kLineNothingAfterInvestigate);
    }
    SwitchTo(KX_AI_STATE_GUARD);
}
