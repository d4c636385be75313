/*
 * Maps what the soldier knows, and what its team reports, onto guarding, suspicion and defending.
 * UpdateGuardState turns its own best knowledge into a switch and then has the team polled, while
 * polls from the team come in through CheckForBehaviourChange. SwitchToState starts the behaviours
 * for these states, and the other state updates go back to guard once theirs has finished. The
 * save block wraps the soldier's block between a version word and three floats.
 */
#include "game/ai/goals/KX_AI_LTG_Emp.h"

#include <new>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "game/ai/KX_AI_Knowledge.h"
#include "game/ai/KX_AI_Placement_New_Support.h"
#include "game/ai/KX_AI_System.h"
#include "game/ai/KX_ServerEntity_AITeam.h"
#include "game/ai/goals/KX_AI_Behaviour_EMP_Defend.h"

namespace {
KX_AI_LongTermGoal* MakeEmp(KX_AI_System* owner, KX_AI_LTG_TYPE) { return new (std::nothrow) KX_AI_LTG_Emp(owner); }

}  // namespace

KX_AI_LTG_Emp::KX_AI_LTG_Emp(KX_AI_System* owner) : KX_AI_LTG_Soldier(owner, KX_AI_LTG_EMP) {}

void KX_AI_LTG_Emp::RegisterClasses() {
    KX_AI_System::RegisterGoalClass(KX_AI_LTG_EMP, &MakeEmp);
    KX_AI_Placement_New_Support::RegisterBehaviour<KX_AI_Behaviour_EMP_Defend>(KX_AI_BEHAVIOUR_EMP_DEFEND,
                                                                              "EMP Defend");
}

void KX_AI_LTG_Emp::HandleStateRequestMessage() {
    // Copied because ClearPendingRequest resets the member before SwitchTo uses the values. For
    // example, a fleeing soldier asked to attack becomes suspicious, while a guarding one gets the
    // requested state unchanged.
    const KX_AI_TM_StateRequest request = m_xPendingRequest;
    uint32_t state = request.m_eState;
    // A soldier in panic, or a scripted one told to investigate, can only grow suspicious: it has no
    // investigate state of its own.
    if (m_iState == STATE_FLEEING || m_iState == STATE_SCRAMBLED ||
        (m_iState == STATE_SCRIPTED && state == KX_AI_STATE_INVESTIGATE)) {
        state = KX_AI_STATE_SUSPICIOUS;
    }
    ClearPendingRequest();
    SwitchTo(state, 999, request.m_uTargetGuid, request.m_eAlertSource, request.m_xPosition);
}

// Only a guarding or suspicious soldier answers a poll; in every other state the event is dropped.
void KX_AI_LTG_Emp::CheckForBehaviourChange(KX_AI_TM_BehaviourPollRequest* poll) {
    if (poll == nullptr || m_pxOwner == nullptr) {
        return;
    }
    const KX_AI_Team_Event event = static_cast<KX_AI_Team_Event>(poll->m_eEvent);
    if (m_iState == STATE_GUARD) {
        CheckForGuardBehaviourChange(event);
    } else if (m_iState == STATE_SUSPICIOUS) {
        CheckForSuspiciousBehaviourChange(event);
    }
}

void KX_AI_LTG_Emp::CheckForGuardBehaviourChange(KX_AI_Team_Event event) { SuspectTeamThreat(event); }

void KX_AI_LTG_Emp::CheckForSuspiciousBehaviourChange(KX_AI_Team_Event event) {
    // Of all team events only a dropped threat can end suspicion early; otherwise it lasts until
    // its behaviour finishes.
    if (event == KX_AI_TEAM_EVENT_THREAT_DROPPED) {
        ReconsiderAfterTeamMateStopped();
    }
}

void KX_AI_LTG_Emp::UpdateGuardState() {
    if (m_pxOwner == nullptr) {
        return;
    }
    const KX_AI_Knowledge* const knowledge = m_pxOwner->GetKnowledgeSystem().GetBestKnowledge();
    if (knowledge == nullptr) {
        return;
    }
    const uint32_t own = m_pxOwner->GetGuid();
    // A sighting leads straight to defending. Something heard or felt gives no view of the enemy,
    // so it leads only to suspicion.
    switch (knowledge->m_eOrigin) {
        case KX_AI_KNOWLEDGE_SEEN:
            SwitchTo(KX_AI_STATE_DEFENDING, own, knowledge->m_uGuid, KX_AI_ALERT_SIGHTING, knowledge->m_xPosition);
            break;
        case KX_AI_KNOWLEDGE_HEARD:
            SwitchTo(KX_AI_STATE_SUSPICIOUS, own, knowledge->m_uGuid, HeardAlertSource(knowledge->m_usDetail),
                     knowledge->m_xPosition);
            break;
        case KX_AI_KNOWLEDGE_FELT:
            SwitchTo(KX_AI_STATE_SUSPICIOUS, own, knowledge->m_uGuid, KX_AI_ALERT_HIT_OR_GRENADE,
                     knowledge->m_xPosition);
            break;
        // Returns instead of breaking, so the team is not polled when no switch was made.
        default: return;
    }
    if (KX_ServerEntity_AITeam* const team = m_pxOwner->GetTeam()) {
        team->RequestTeamMemberBehaviourPoll(KX_AI_TEAM_EVENT_GUARD_NOTICED, own);
    }
}

// The behaviour named here must be the one SwitchToState starts for the same state, or the end of
// the running behaviour would not be recognised. The same holds for the defending state below.
void KX_AI_LTG_Emp::UpdateSuspiciousState() { ReturnToGuardWhenFinished(KX_AI_BEHAVIOUR_IM_SUSPICIOUS); }
void KX_AI_LTG_Emp::UpdateDefendingState() { ReturnToGuardWhenFinished(KX_AI_BEHAVIOUR_EMP_DEFEND); }
void KX_AI_LTG_Emp::UpdateFleeingState() { ReturnToGuardWhenFinished(KX_AI_BEHAVIOUR_SHARED_FLEE); }
void KX_AI_LTG_Emp::UpdateScrambledState() { ReturnToGuardWhenFinished(KX_AI_BEHAVIOUR_SHARED_SCRAMBLED); }

void KX_AI_LTG_Emp::SwitchToState(KX_AI_TM_SwitchState* message) {
    SwitchToGuardSuspiciousOrDefending(message, KX_AI_BEHAVIOUR_IM_SUSPICIOUS, KX_AI_BEHAVIOUR_EMP_DEFEND);
}

// The own version word comes before the soldier's block, so a reader can tell from it whether that
// block is there. The word and the three floats are the 16 bytes that GetChunkBufferSize adds to
// the soldier's size.
bool KX_AI_LTG_Emp::FillInChunkBuffer(Tavik_DataWriter& writer) {
    bool ok = writer.WriteU32(kEmpChunkVersion);
    ok = KX_AI_LTG_Soldier::FillInChunkBuffer(writer) && ok;
    for (float value : m_afFloats) {
        ok = writer.WriteFloat(value) && ok;
    }
    return ok;
}

bool KX_AI_LTG_Emp::InitialiseFromChunkBuffer(Tavik_DataReader& reader) {
    uint32_t version = 0;
    if (!reader.ReadU32(version)) {
        return false;
    }
    // Version 0 had no soldier block; version 1, and a later one read for the fields it knows, has.
    if (version >= 1 && !KX_AI_LTG_Soldier::InitialiseFromChunkBuffer(reader)) {
        return false;
    }
    // Read into locals first, so that data ending early leaves the three floats as they were. The
    // soldier's block has already been taken over by then.
    float values[3] = {};
    for (float& value : values) {
        if (!reader.ReadFloat(value)) {
            return false;
        }
    }
    for (int index = 0; index < 3; ++index) {
        m_afFloats[index] = values[index];
    }
    return true;
}
