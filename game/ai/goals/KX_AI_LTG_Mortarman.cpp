#include "game/ai/goals/KX_AI_LTG_Mortarman.h"

#include <new>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "game/ai/KX_AI_Knowledge.h"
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

void KX_AI_LTG_Mortarman::UpdateGuardState() {
    const KX_AI_Knowledge* const knowledge = m_pxOwner->GetKnowledgeSystem().GetBestKnowledge();
    if (knowledge == nullptr) {
        return;
    }
    uint32_t alertSource = KX_AI_ALERT_NONE;
    switch (knowledge->m_eOrigin) {
        case KX_AI_KNOWLEDGE_SEEN: alertSource = KX_AI_ALERT_SIGHTING; break;
        case KX_AI_KNOWLEDGE_FELT: alertSource = KX_AI_ALERT_HIT_OR_GRENADE; break;
        default: return;  // what he only hears leaves him guarding
    }
    const uint32_t own = m_pxOwner->GetGuid();
    SwitchTo(KX_AI_STATE_SUSPICIOUS, own, knowledge->m_uGuid, alertSource, knowledge->m_xPosition);
    if (KX_ServerEntity_AITeam* const team = m_pxOwner->GetTeam()) {
        team->RequestTeamMemberBehaviourPoll(KX_AI_TEAM_EVENT_GUARD_NOTICED, own);
    }
}

void KX_AI_LTG_Mortarman::UpdateSuspiciousState() { ReturnToGuardWhenFinished(KX_AI_BEHAVIOUR_IM_SUSPICIOUS); }
void KX_AI_LTG_Mortarman::UpdateDefendingState() { ReturnToGuardWhenFinished(KX_AI_BEHAVIOUR_MM_DEFEND); }
void KX_AI_LTG_Mortarman::UpdateFleeingState() { ReturnToGuardWhenFinished(KX_AI_BEHAVIOUR_SHARED_FLEE); }
void KX_AI_LTG_Mortarman::UpdateScrambledState() { ReturnToGuardWhenFinished(KX_AI_BEHAVIOUR_SHARED_SCRAMBLED); }

void KX_AI_LTG_Mortarman::SwitchToState(KX_AI_TM_SwitchState* message) {
    if (message == nullptr || m_pxOwner == nullptr) {
        return;
    }
    const int32_t previous = m_iState;
    switch (message->m_eState) {
        case KX_AI_STATE_GUARD:
            EnterGuardState();
            break;
        case KX_AI_STATE_SUSPICIOUS:
            m_pxOwner->CreateBehaviour(KX_AI_BEHAVIOUR_IM_SUSPICIOUS, KX_AI_SLOT_0, message);
            m_iState = STATE_SUSPICIOUS;
            TellTeam(KX_AI_STATE_SUSPICIOUS, message->m_uTargetGuid);
            break;
        case KX_AI_STATE_DEFENDING:
            m_pxOwner->CreateBehaviour(KX_AI_BEHAVIOUR_MM_DEFEND, KX_AI_SLOT_0, message);
            m_iState = STATE_DEFENDING;
            TellTeam(KX_AI_STATE_DEFENDING, message->m_uTargetGuid);
            m_pxOwner->ReactedToPlayerSighting();
            break;
        case KX_AI_STATE_FLEEING:
        case KX_AI_STATE_SCRAMBLED:
        case KX_AI_STATE_LEAKING:
        case KX_AI_STATE_STICKY:
            SwitchToSharedState(message);
            break;
        case KX_AI_STATE_SCRIPTED:
            m_iState = STATE_SCRIPTED;
            TellTeam(KX_AI_STATE_SCRIPTED, 999);
            break;
        default: break;  // investigate, attack and mixed bits: ignored
    }
    FinishSwitch(previous);
}

bool KX_AI_LTG_Mortarman::FillInChunkBuffer(Tavik_DataWriter& writer) {
    bool ok = writer.WriteU32(kMortarChunkVersion);
    ok = KX_AI_LTG_Soldier::FillInChunkBuffer(writer) && ok;
    return writer.WriteU32(m_uOpenpointGuid) && ok;
}

bool KX_AI_LTG_Mortarman::InitialiseFromChunkBuffer(Tavik_DataReader& reader) {
    uint32_t version = 0;
    if (!reader.ReadU32(version) || version > kMortarChunkVersion) {
        return false;
    }
    if (version == 1 && !KX_AI_LTG_Soldier::InitialiseFromChunkBuffer(reader)) {
        return false;
    }
    uint32_t guid = 999;
    if (!reader.ReadU32(guid)) {
        return false;
    }
    m_uOpenpointGuid = guid;
    return true;
}
