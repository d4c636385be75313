#include "game/ai/goals/KX_AI_LTG_Sniper.h"

#include <new>

#include "game/ai/KX_AI_Knowledge.h"
#include "game/ai/KX_AI_Placement_New_Support.h"
#include "game/ai/KX_AI_System.h"
#include "game/ai/KX_ServerEntity_AITeam.h"
#include "game/ai/goals/KX_AI_Behaviour_S_Defend.h"
#include "game/ai/goals/KX_AI_Behaviour_S_Suspicious.h"
#include "game/ai/goals/KX_AI_LTG_Infantryman.h"
#include "game/core/KX_Connection.h"

namespace {
KX_AI_LongTermGoal* MakeSniper(KX_AI_System* owner, KX_AI_LTG_TYPE) {
    return new (std::nothrow) KX_AI_LTG_Sniper(owner);
}
}  // namespace

KX_AI_LTG_Sniper::KX_AI_LTG_Sniper(KX_AI_System* owner)
    : KX_AI_LTG_Sniper(owner, KX_AI_LTG_SNIPER, KX_AI_BEHAVIOUR_S_DEFEND, KX_AI_SLOT_ANY) {}

KX_AI_LTG_Sniper::KX_AI_LTG_Sniper(KX_AI_System* owner, KX_AI_LTG_TYPE type, KX_AI_BEHAVIOUR_ID defend,
                                   KX_AI_Slot_Descriptor slot)
    : KX_AI_LTG_Soldier(owner, type), m_eDefendBehaviour(defend), m_eWatchedSlot(slot) {}

void KX_AI_LTG_Sniper::RegisterClasses() {
    KX_AI_System::RegisterGoalClass(KX_AI_LTG_SNIPER, &MakeSniper);
    KX_AI_Placement_New_Support::RegisterBehaviour<KX_AI_Behaviour_S_Suspicious>(KX_AI_BEHAVIOUR_S_SUSPICIOUS,
                                                                                "Sniper Suspicious");
    KX_AI_Placement_New_Support::RegisterBehaviour<KX_AI_Behaviour_S_Defend>(KX_AI_BEHAVIOUR_S_DEFEND, "Sniper Defend");
}

void KX_AI_LTG_Sniper::SwitchKeepingRequest(uint32_t state) {
    const KX_AI_TM_StateRequest request = m_xPendingRequest;
    ClearPendingRequest();
    SwitchTo(state, 999, request.m_uTargetGuid, request.m_eAlertSource, request.m_xPosition);
}

void KX_AI_LTG_Sniper::HandleStateRequestMessage() {
    uint32_t state = m_xPendingRequest.m_eState;
    // It cannot close in: whatever it was doing in panic (or an attack it never has) becomes watching,
    // and a scripted sniper told to investigate watches instead.
    if (m_iState == STATE_FLEEING || m_iState == STATE_SCRAMBLED || m_iState == STATE_ATTACK ||
        (m_iState == STATE_SCRIPTED && state == KX_AI_STATE_INVESTIGATE)) {
        state = KX_AI_STATE_SUSPICIOUS;
    }
    SwitchKeepingRequest(state);
}

void KX_AI_LTG_Sniper::CheckForBehaviourChange(KX_AI_TM_BehaviourPollRequest* poll) {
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

bool KX_AI_LTG_Sniper::NearestThreatPosition(uint32_t& guid, Tavik_Vector_3& position) const {
    const KX_ServerEntity_AITeam* const team = m_pxOwner->GetTeam();
    if (team == nullptr) {
        return false;
    }
    const Tavik_Vector_3 own = m_pxOwner->GetMovementSystem().GetPosition();
    const KX_ServerEntity_AITeam::ThreatPosition* best = nullptr;
    float bestDistanceSq = 1.0e30f;
    const int32_t count = static_cast<int32_t>(team->GetNumTPEntries());
    for (int32_t index = 0; index < count; ++index) {
        const KX_ServerEntity_AITeam::ThreatPosition* const entry = team->GetTPEntryByIndex(index);
        if (entry == nullptr) {
            continue;
        }
        const float distanceSq = own.SqdDistanceTo(entry->m_xPosition);
        if (distanceSq < bestDistanceSq) {
            bestDistanceSq = distanceSq;
            best = entry;
        }
    }
    if (best == nullptr) {
        return false;
    }
    guid = best->m_uThreatGuid;
    position = best->m_xPosition;
    return true;
}

void KX_AI_LTG_Sniper::CheckForGuardBehaviourChange(KX_AI_Team_Event event) {
    const KX_ServerEntity_AITeam* const team = m_pxOwner->GetTeam();
    if (team == nullptr) {
        return;
    }
    const uint32_t own = m_pxOwner->GetGuid();
    if (event == KX_AI_TEAM_EVENT_GUARD_NOTICED) {
        uint32_t guid = 999;
        Tavik_Vector_3 position;
        if (NearestThreatPosition(guid, position)) {
            SwitchTo(KX_AI_STATE_SUSPICIOUS, own, guid, KX_AI_ALERT_GUNFIRE, position);
        }
    } else if (event == KX_AI_TEAM_EVENT_THREAT_POSTED && team->GetNumTPEntries() > 0) {
        if (const KX_ServerEntity_AITeam::ThreatPosition* const entry = team->GetTPEntryByIndex(0)) {
            SwitchTo(KX_AI_STATE_SUSPICIOUS, own, entry->m_uThreatGuid, KX_AI_ALERT_GUNFIRE, entry->m_xPosition);
        }
    }
}

void KX_AI_LTG_Sniper::CheckForSuspiciousBehaviourChange(KX_AI_Team_Event event) {
    const KX_ServerEntity_AITeam* const team = m_pxOwner->GetTeam();
    if (event != KX_AI_TEAM_EVENT_THREAT_DROPPED || team == nullptr) {
        return;
    }
    const uint32_t own = m_pxOwner->GetGuid();
    if (team->GetTPEntry(team->GetMemberThreatGuid(own)) != nullptr) {
        return;
    }
    uint32_t guid = 999;
    Tavik_Vector_3 position;
    if (NearestThreatPosition(guid, position)) {
        SwitchTo(KX_AI_STATE_SUSPICIOUS, own, guid, KX_AI_ALERT_GUNFIRE, position);
    } else {
        SwitchTo(KX_AI_STATE_GUARD);
    }
}

void KX_AI_LTG_Sniper::UpdateGuardState() {
    if (m_pxOwner == nullptr) {
        return;
    }
    const KX_AI_Knowledge* const knowledge = m_pxOwner->GetKnowledgeSystem().GetBestKnowledge();
    if (knowledge == nullptr) {
        return;
    }
    uint32_t alertSource = 0;
    switch (knowledge->m_eOrigin) {
        case KX_AI_KNOWLEDGE_SEEN: alertSource = KX_AI_ALERT_SIGHTING; break;
        case KX_AI_KNOWLEDGE_FELT: alertSource = KX_AI_ALERT_HIT_OR_GRENADE; break;
        default: return;  // sounds alone never move it from its post
    }
    const uint32_t own = m_pxOwner->GetGuid();
    SwitchTo(KX_AI_STATE_SUSPICIOUS, own, knowledge->m_uGuid, alertSource, knowledge->m_xPosition);
    if (KX_ServerEntity_AITeam* const team = m_pxOwner->GetTeam()) {
        team->RequestTeamMemberBehaviourPoll(KX_AI_TEAM_EVENT_GUARD_NOTICED, own);
    }
}

void KX_AI_LTG_Sniper::ReturnToGuardWhenFinished(KX_AI_BEHAVIOUR_ID id) {
    if (m_pxOwner == nullptr) {
        return;
    }
    bool in = false;
    bool finished = false;
    m_pxOwner->InBehaviour(in, finished, id, m_eWatchedSlot);
    if (in && !finished) {
        return;
    }
    SwitchTo(KX_AI_STATE_GUARD);
}

void KX_AI_LTG_Sniper::UpdateSuspiciousState() { ReturnToGuardWhenFinished(KX_AI_BEHAVIOUR_S_SUSPICIOUS); }
void KX_AI_LTG_Sniper::UpdateDefendingState() { ReturnToGuardWhenFinished(m_eDefendBehaviour); }
void KX_AI_LTG_Sniper::UpdateFleeingState() { ReturnToGuardWhenFinished(KX_AI_BEHAVIOUR_SHARED_FLEE); }
void KX_AI_LTG_Sniper::UpdateScrambledState() { ReturnToGuardWhenFinished(KX_AI_BEHAVIOUR_SHARED_SCRAMBLED); }

void KX_AI_LTG_Sniper::SwitchToState(KX_AI_TM_SwitchState* message) {
    if (message == nullptr || m_pxOwner == nullptr) {
        return;
    }
    const int32_t previous = m_iState;
    KX_ServerEntity_AITeam* const team = m_pxOwner->GetTeam();
    const uint32_t own = m_pxOwner->GetGuid();
    auto tellTeam = [&](uint32_t state, uint32_t target) {
        if (team != nullptr) {
            team->UpdateMemberState(own, state, target);
        }
    };
    switch (message->m_eState) {
        case KX_AI_STATE_GUARD: {
            KX_AI_GuardParameters& guard = m_pxOwner->GetGuardParameters();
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
        case KX_AI_STATE_SUSPICIOUS:
            m_pxOwner->CreateBehaviour(KX_AI_BEHAVIOUR_S_SUSPICIOUS, KX_AI_SLOT_0, message);
            m_iState = STATE_SUSPICIOUS;
            tellTeam(KX_AI_STATE_SUSPICIOUS, message->m_uTargetGuid);
            break;
        case KX_AI_STATE_DEFENDING:
            m_pxOwner->CreateBehaviour(m_eDefendBehaviour, KX_AI_SLOT_0, message);
            m_iState = STATE_DEFENDING;
            tellTeam(KX_AI_STATE_DEFENDING, message->m_uTargetGuid);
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
            tellTeam(KX_AI_STATE_SCRIPTED, 999);
            break;
        default: break;  // investigate, attack and mixed bits: it has no such state
    }
    m_pxOwner->GetTacticalSystem().SetIsAlerted(m_iState != STATE_GUARD);
    m_pxOwner->UpdateNPCStatus();
    if (m_iState != previous) {
        KX_Connection::Log(2, u"NPC %u: %s -> %s", own, KX_AI_LTG_Infantryman::StateName(previous),
                           KX_AI_LTG_Infantryman::StateName(m_iState));
    }
}
