/*
 * Guards at an emplacement and turns suspicious over threats or a fallen team-mate's body.
 * UpdateGuardState picks the cause and asks for the switch; SwitchToState then starts the matching
 * behaviour in slot 0, records the state and tells the team. The suspicious and defending updates
 * return to guard when their behaviour has finished. The scripting flags decide whether a guard
 * under script drops the script and whether the team is polled.
 */
#include "game/ai/goals/KX_AI_LTG_Emplacementman.h"

#include <new>

#include "game/actors/KX_ServerActor_NPC.h"
#include "game/ai/KX_AI_Action_GetToPointOrient.h"
#include "game/ai/KX_AI_Knowledge.h"
#include "game/ai/KX_AI_Placement_New_Support.h"
#include "game/ai/KX_AI_System.h"
#include "game/ai/KX_ServerEntity_AITeam.h"
#include "game/ai/goals/KX_AI_Behaviour_EM_Defend.h"
#include "game/ai/goals/KX_AI_Behaviour_EM_Guard.h"
#include "game/ai/goals/KX_AI_Behaviour_EM_Suspicious.h"
#include "game/machines/KX_ServerEntity_TakeFocusObject.h"

namespace {
// A ragdoll: the body of a fallen team-mate.
constexpr uint16_t kRagdollClass = 37;

KX_AI_LongTermGoal* MakeEmplacementman(KX_AI_System* owner, KX_AI_LTG_TYPE) {
    return new (std::nothrow) KX_AI_LTG_Emplacementman(owner);
}
}  // namespace

// Registers just the three behaviours of this goal's own. SwitchToState also starts the IM
// investigate and attack behaviours, which must be registered elsewhere before this goal can use
// them.
void KX_AI_LTG_Emplacementman::RegisterClasses() {
    KX_AI_System::RegisterGoalClass(KX_AI_LTG_EMPLACEMENTMAN, &MakeEmplacementman);
    KX_AI_Placement_New_Support::RegisterBehaviour<KX_AI_Behaviour_EM_Guard>(KX_AI_BEHAVIOUR_EM_GUARD, "EM Guard");
    KX_AI_Placement_New_Support::RegisterBehaviour<KX_AI_Behaviour_EM_Suspicious>(KX_AI_BEHAVIOUR_EM_SUSPICIOUS,
                                                                                 "EM Suspicious");
    KX_AI_Placement_New_Support::RegisterBehaviour<KX_AI_Behaviour_EM_Defend>(KX_AI_BEHAVIOUR_EM_DEFEND, "EM Defend");
}

// Works out where to stand from an offset in the emplacement's own frame, so the place turns with
// it. With an unrotated emplacement at (10, 0, 20) the position is (10, 1.28, 18.5) and the facing
// (0, 0, 1): 1.5 behind it, looking towards it.
void KX_AI_LTG_Emplacementman::UsePlace(const KX_ServerEntity_TakeFocusObject& emplacement,
                                        KX_AI_PointAndFacing& place) {
    const Tavik_Matrix_3x3& orientation = emplacement.GetOrientation();
    place.m_xPosition = emplacement.GetPosition() + orientation * Tavik_Vector_3(0.0f, 1.28f, -1.5f);
    place.m_xFacing = orientation.GetColumn(2);
    place.m_bPreciseArrival = true;
}

void KX_AI_LTG_Emplacementman::UpdateGuardState() {
    if (m_pxOwner == nullptr) {
        return;
    }
    KX_ServerEntity_AITeam* const team = m_pxOwner->GetTeam();
    const uint32_t own = m_pxOwner->GetGuid();
    KX_AI_Knowledge_System& knowledge = m_pxOwner->GetKnowledgeSystem();
    if (const KX_AI_Knowledge* const best = knowledge.GetBestKnowledge()) {
        // The values are copied out of the entry here, so nothing after a switch depends on the
        // pointer still being good.
        const uint32_t source = GuardAlertSource(*best);
        const uint32_t target = best->m_uGuid;
        const Tavik_Vector_3 position = best->m_xPosition;
        const bool felt = best->m_eOrigin == KX_AI_KNOWLEDGE_FELT;
        // A script that combat may not stop keeps its flags. The state still changes, but no line
        // is spoken and the team is not polled.
        if (GetIsBeingScripted() && !GetStopScriptingOnCombat()) {
            SwitchTo(KX_AI_STATE_SUSPICIOUS, own, target, source, position);
            return;
        }
        // From here on the guard is free of any script; for one that was not scripted, clearing
        // the flags changes nothing.
        SetIsBeingScripted(false);
        SetStopScriptingOnCombat(false);
        SwitchTo(KX_AI_STATE_SUSPICIOUS, own, target, source, position);
        // A guard who was hit says nothing; the line is for something he noticed himself.
        if (!felt) {
            Speak(kSpeechNoticed);
        }
        if (team != nullptr) {
            team->RequestTeamMemberBehaviourPoll(KX_AI_TEAM_EVENT_GUARD_NOTICED, own);
        }
        return;
    }
    // Bodies count only when there is no better knowledge, so a live threat always comes first.
    // The huge limit lets in a sighting of practically any age.
    const KX_AI_Knowledge* const body = knowledge.GetClosestKnowledgeClass(kRagdollClass, KX_AI_KNOWLEDGE_SEEN, 1.0e30f);
    if (body == nullptr) {
        return;
    }
    const Tavik_Vector_3 position = body->m_xPosition;
    if (GetIsBeingScripted() && GetStopScriptingOnCombat()) {
        SetIsBeingScripted(false);
        SetStopScriptingOnCombat(false);
    }
    // A body is no target to track, so the switch carries a marker in place of a guid and the
    // position alone says where to look.
    SwitchTo(KX_AI_STATE_SUSPICIOUS, own, kPositionOnlyTarget, KX_AI_ALERT_FALLEN_TEAM_MATE, position);
    TeamLine(kLineBody);
    // Still scripted at this point means the script may not be stopped by combat; the team line is
    // spoken, but the team is not polled.
    if (!GetIsBeingScripted() && team != nullptr) {
        team->RequestTeamMemberBehaviourPoll(KX_AI_TEAM_EVENT_GUARD_NOTICED, own);
    }
}

void KX_AI_LTG_Emplacementman::UpdateSuspiciousState() { ReturnToGuardWhenFinished(KX_AI_BEHAVIOUR_EM_SUSPICIOUS); }
void KX_AI_LTG_Emplacementman::UpdateDefendingState() { ReturnToGuardWhenFinished(KX_AI_BEHAVIOUR_EM_DEFEND); }

// The flags must be worked out from m_iState before the cases below overwrite it. A null message
// or a missing owner changes nothing.
void KX_AI_LTG_Emplacementman::SwitchToState(KX_AI_TM_SwitchState* message) {
    if (message == nullptr || m_pxOwner == nullptr) {
        return;
    }
    const int32_t previous = m_iState;
    if (m_iState == STATE_ATTACK) {
        // One flag describes only the latest switch, the other is a lasting record. Going from
        // attack to suspicious sets both; going on from there to guard clears
        // FLAG_CAME_FROM_ATTACK and leaves FLAG_HAS_ATTACKED set.
        SetFlag(FLAG_CAME_FROM_ATTACK | FLAG_HAS_ATTACKED, true);
    } else {
        SetFlag(FLAG_CAME_FROM_ATTACK, false);
    }
    m_bCameFromDefending = m_iState == STATE_DEFENDING;
    // The team hears of every switch, scripted or not, and nothing is said.
    switch (message->m_eState) {
        case KX_AI_STATE_GUARD: {
            KX_AI_GuardParameters& guard = m_pxOwner->GetGuardParameters();
            if (guard.m_uPresetEmplacementGuid != 999) {
                // The guard behaviour takes the owner's guard parameters, not the switch message
                // as the other cases do, because the post to man is recorded there. A preset of
                // 999 means no emplacement was assigned.
                m_pxOwner->CreateBehaviour(KX_AI_BEHAVIOUR_EM_GUARD, KX_AI_SLOT_0, &guard);
                m_iState = STATE_GUARD;
            }
            TellTeam(KX_AI_STATE_GUARD, 999);
            break;
        }
        case KX_AI_STATE_INVESTIGATE:
            m_pxOwner->CreateBehaviour(KX_AI_BEHAVIOUR_IM_INVESTIGATE, KX_AI_SLOT_0, message);
            m_iState = STATE_INVESTIGATE;
            TellTeam(KX_AI_STATE_INVESTIGATE, message->m_uTargetGuid);
            break;
        case KX_AI_STATE_ATTACK:
            m_pxOwner->CreateBehaviour(KX_AI_BEHAVIOUR_IM_ATTACK_ENEMIES, KX_AI_SLOT_0, message);
            // Called for attack and defending only, the two states in which the soldier fights an
            // enemy.
            m_pxOwner->ReactedToPlayerSighting();
            m_iState = STATE_ATTACK;
            TellTeam(KX_AI_STATE_ATTACK, message->m_uTargetGuid);
            break;
        case KX_AI_STATE_SUSPICIOUS:
            m_pxOwner->CreateBehaviour(KX_AI_BEHAVIOUR_EM_SUSPICIOUS, KX_AI_SLOT_0, message);
            m_iState = STATE_SUSPICIOUS;
            TellTeam(KX_AI_STATE_SUSPICIOUS, message->m_uTargetGuid);
            break;
        case KX_AI_STATE_DEFENDING:
            m_pxOwner->CreateBehaviour(KX_AI_BEHAVIOUR_EM_DEFEND, KX_AI_SLOT_0, message);
            m_pxOwner->ReactedToPlayerSighting();
            m_iState = STATE_DEFENDING;
            TellTeam(KX_AI_STATE_DEFENDING, message->m_uTargetGuid);
            break;
        case KX_AI_STATE_FLEEING:
        case KX_AI_STATE_SCRAMBLED:
        case KX_AI_STATE_LEAKING:
        case KX_AI_STATE_STICKY:
            SwitchToSharedState(message);
            break;
        case KX_AI_STATE_SCRIPTED:
            // No behaviour is started here; the case only records the state and reports it.
            m_iState = STATE_SCRIPTED;
            TellTeam(KX_AI_STATE_SCRIPTED, 999);
            break;
        default: break;
    }
    // Runs after every case, an unknown state included, and is given the state held before the
    // switch.
    FinishSwitch(previous);
}
