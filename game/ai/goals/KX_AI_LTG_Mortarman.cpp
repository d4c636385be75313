/*
 * Runs a mortar-man through the states of the soldier goal he builds on: what he notices on guard
 * can make him suspicious, a switch message can put him in defence, and the end of a state's
 * behaviour sends him back to guard. State requests and team polls lead into the same switches.
 * His save chunk wraps the soldier's block between a version and the openpoint, an order the
 * writer and the reader must share.
 */
#include "game/ai/goals/KX_AI_LTG_Mortarman.h"

#include <new>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "game/ai/KX_AI_Placement_New_Support.h"
#include "game/ai/KX_AI_System.h"
#include "game/ai/KX_ServerEntity_AITeam.h"
#include "game/ai/goals/KX_AI_Behaviour_MM_Defend.h"

namespace {
KX_AI_LongTermGoal* MakeMortarman(KX_AI_System* owner, KX_AI_LTG_TYPE) {
    return new (std::nothrow) KX_AI_LTG_Mortarman(owner);
}
}  // namespace

void KX_AI_LTG_Mortarman::RegisterClasses() {
    KX_AI_System::RegisterGoalClass(KX_AI_LTG_MORTARMAN, &MakeMortarman);
    KX_AI_Placement_New_Support::RegisterBehaviour<KX_AI_Behaviour_MM_Defend>(KX_AI_BEHAVIOUR_MM_DEFEND, "MM Defend");
}

// The requested state passes unchanged unless he is fleeing, scrambled or attacking, or is asked
// to investigate. A request to defend that comes on guard stays defend; the same request while he
// flees becomes suspicious.
void KX_AI_LTG_Mortarman::HandleStateRequestMessage() {
    const KX_AI_TM_StateRequest request = m_xPendingRequest;
    uint32_t state = request.m_eState;
    if (m_iState == STATE_FLEEING || m_iState == STATE_SCRAMBLED || m_iState == STATE_ATTACK ||
        state == KX_AI_STATE_INVESTIGATE) {
        state = KX_AI_STATE_SUSPICIOUS;
    }
    SwitchTo(state, 999, request.m_uTargetGuid, request.m_eAlertSource, request.m_xPosition);
    ClearPendingRequest();
}

void KX_AI_LTG_Mortarman::CheckForBehaviourChange(KX_AI_TM_BehaviourPollRequest* poll) {
    if (poll == nullptr || m_pxOwner == nullptr) {
        return;
    }
    CheckForStateBehaviourChange(static_cast<KX_AI_Team_Event>(poll->m_eEvent), false);
}

void KX_AI_LTG_Mortarman::CheckForSuspiciousBehaviourChange(KX_AI_Team_Event event) {
    if (event == KX_AI_TEAM_EVENT_THREAT_DROPPED) {
        ReconsiderAfterTeamMateStopped();
    }
}

void KX_AI_LTG_Mortarman::UpdateGuardState() { SuspectWhatIsSeenOrFelt(); }

// The suspicious and defend ids here are the ones SwitchToState passes on. Change them together,
// or the wait is for a behaviour that was not started.
void KX_AI_LTG_Mortarman::UpdateSuspiciousState() { ReturnToGuardWhenFinished(KX_AI_BEHAVIOUR_IM_SUSPICIOUS); }
void KX_AI_LTG_Mortarman::UpdateDefendingState() { ReturnToGuardWhenFinished(KX_AI_BEHAVIOUR_MM_DEFEND); }
void KX_AI_LTG_Mortarman::UpdateFleeingState() { ReturnToGuardWhenFinished(KX_AI_BEHAVIOUR_SHARED_FLEE); }
void KX_AI_LTG_Mortarman::UpdateScrambledState() { ReturnToGuardWhenFinished(KX_AI_BEHAVIOUR_SHARED_SCRAMBLED); }

void KX_AI_LTG_Mortarman::SwitchToState(KX_AI_TM_SwitchState* message) {
    SwitchToGuardSuspiciousOrDefending(message, KX_AI_BEHAVIOUR_IM_SUSPICIOUS, KX_AI_BEHAVIOUR_MM_DEFEND);
}

bool KX_AI_LTG_Mortarman::FillInChunkBuffer(Tavik_DataWriter& writer) {
    bool ok = writer.WriteU32(kMortarChunkVersion);
    ok = KX_AI_LTG_Soldier::FillInChunkBuffer(writer) && ok;
    return writer.WriteU32(m_uOpenpointGuid) && ok;
}

bool KX_AI_LTG_Mortarman::InitialiseFromChunkBuffer(Tavik_DataReader& reader) {
    uint32_t version = 0;
    if (!reader.ReadU32(version)) {
        return false;
    }
    // A later version is read for the fields this one knows: the soldier's block, then the word.
    if (version >= 1 && !KX_AI_LTG_Soldier::InitialiseFromChunkBuffer(reader)) {
        return false;
    }
    // Read into a local, so a chunk that ends early leaves the member alone, though the soldier's
    // fields may have been read by then.
    uint32_t guid = 999;
    if (!reader.ReadU32(guid)) {
        return false;
    }
    m_uOpenpointGuid = guid;
    return true;
}
