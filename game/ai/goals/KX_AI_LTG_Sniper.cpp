/*
 * Keeps a soldier at its post by limiting the shared state machine to guarding, suspicion,
 * defending and the panic states. Threats arrive through its own knowledge in the guard update, or
 * through team polls, and lead to suspicion; a request can then move it on to defending. When a
 * state's behaviour ends, it returns to guard. The defend behaviour and the watched slot are set
 * at construction, so another kind can reuse the whole table.
 */
#include "game/ai/goals/KX_AI_LTG_Sniper.h"

#include <new>

#include "game/ai/KX_AI_Placement_New_Support.h"
#include "game/ai/KX_AI_System.h"
#include "game/ai/KX_ServerEntity_AITeam.h"
#include "game/ai/goals/KX_AI_Behaviour_S_Defend.h"
#include "game/ai/goals/KX_AI_Behaviour_S_Suspicious.h"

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

// The request is copied before it is cleared, because clearing resets the target, alert source and
// position that the switch still needs.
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
        // The requested state is replaced whatever it was: a fleeing sniper asked to guard turns
        // suspicious too. From guard, an investigate request passes unchanged, and SwitchToState
        // then ignores it.
        state = KX_AI_STATE_SUSPICIOUS;
    }
    SwitchKeepingRequest(state);
}

void KX_AI_LTG_Sniper::CheckForBehaviourChange(KX_AI_TM_BehaviourPollRequest* poll) {
    if (poll == nullptr || m_pxOwner == nullptr) {
        return;
    }
    const KX_AI_Team_Event event = static_cast<KX_AI_Team_Event>(poll->m_eEvent);
    // Polls are answered in these two states alone, so a team event does not pull the sniper out
    // of defending, panic or a script.
    if (m_iState == STATE_GUARD) {
        CheckForGuardBehaviourChange(event);
    } else if (m_iState == STATE_SUSPICIOUS) {
        CheckForSuspiciousBehaviourChange(event);
    }
}


void KX_AI_LTG_Sniper::CheckForGuardBehaviourChange(KX_AI_Team_Event event) { SuspectTeamThreat(event); }

void KX_AI_LTG_Sniper::CheckForSuspiciousBehaviourChange(KX_AI_Team_Event event) {
    if (event == KX_AI_TEAM_EVENT_THREAT_DROPPED) {
        ReconsiderAfterTeamMateStopped();
    }
}

void KX_AI_LTG_Sniper::UpdateGuardState() { SuspectWhatIsSeenOrFelt(); }


// This state and the next three leave for guard once their behaviour in the watched slot has
// finished or is gone.
void KX_AI_LTG_Sniper::UpdateSuspiciousState() { ReturnToGuardWhenFinished(KX_AI_BEHAVIOUR_S_SUSPICIOUS, m_eWatchedSlot); }
void KX_AI_LTG_Sniper::UpdateDefendingState() { ReturnToGuardWhenFinished(m_eDefendBehaviour, m_eWatchedSlot); }
void KX_AI_LTG_Sniper::UpdateFleeingState() { ReturnToGuardWhenFinished(KX_AI_BEHAVIOUR_SHARED_FLEE, m_eWatchedSlot); }
void KX_AI_LTG_Sniper::UpdateScrambledState() { ReturnToGuardWhenFinished(KX_AI_BEHAVIOUR_SHARED_SCRAMBLED, m_eWatchedSlot); }

void KX_AI_LTG_Sniper::SwitchToState(KX_AI_TM_SwitchState* message) {
    SwitchToGuardSuspiciousOrDefending(message, KX_AI_BEHAVIOUR_S_SUSPICIOUS, m_eDefendBehaviour);
}
