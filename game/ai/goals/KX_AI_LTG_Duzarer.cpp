/*
 * Runs a small state machine that moves between grazing, attacking and scripted orders, with one
 * behaviour in slot 0 for each. Update drives it: threats in the knowledge system turn grazing
 * into an attack, and the end of the attack behaviour leads back to grazing. ImplementBehaviour
 * forces the scripted state from outside, and ProcessArrivalAction raises m_bArrived, which the
 * next Update in that state uses to end it. The tactical system's alerted flag and the NPC status
 * are refreshed with each change of state.
 */
#include "game/ai/goals/KX_AI_LTG_Duzarer.h"

#include <new>

#include "game/actors/KX_ServerActor_NPC.h"
#include "game/ai/KX_AI_Knowledge.h"
#include "game/ai/KX_AI_Placement_New_Support.h"
#include "game/ai/KX_AI_System.h"
#include "game/ai/goals/KX_AI_Behaviour_Duzarer_AttackEnemies.h"
#include "game/ai/goals/KX_AI_Behaviour_Duzarer_Graze.h"
#include "game/player/KX_ServerActor_Player.h"

namespace {
KX_AI_LongTermGoal* MakeDuzarer(KX_AI_System* owner, KX_AI_LTG_TYPE) {
    return new (std::nothrow) KX_AI_LTG_Duzarer(owner);
}
// A limit so large that in practice it rules nothing out.
constexpr float kAnyAge = 1.0e30f;
}  // namespace

KX_AI_LTG_Duzarer::KX_AI_LTG_Duzarer(KX_AI_System* owner) : KX_AI_LongTermGoal(owner, KX_AI_LTG_DUZARER) {}

void KX_AI_LTG_Duzarer::RegisterClasses() {
    KX_AI_System::RegisterGoalClass(KX_AI_LTG_DUZARER, &MakeDuzarer);
    KX_AI_Placement_New_Support::RegisterBehaviour<KX_AI_Behaviour_Duzarer_AttackEnemies>(
        KX_AI_BEHAVIOUR_DUZARER_ATTACK_ENEMIES, "Duzarer Attack Enemies");
    KX_AI_Placement_New_Support::RegisterBehaviour<KX_AI_Behaviour_Duzarer_Graze>(KX_AI_BEHAVIOUR_DUZARER_GRAZE,
                                                                                 "Duzarer Graze");
}

// Needs an owner; Update has checked for one before it calls this.
void KX_AI_LTG_Duzarer::Attack() {
    m_pxOwner->CreateBehaviour(KX_AI_BEHAVIOUR_DUZARER_ATTACK_ENEMIES, KX_AI_SLOT_0, nullptr);
    m_iState = STATE_ATTACKING;
    m_pxOwner->ReactedToPlayerSighting();
    m_pxOwner->GetTacticalSystem().SetIsAlerted(true);
    m_pxOwner->UpdateNPCStatus();
}

void KX_AI_LTG_Duzarer::BackToGrazing() {
    // A guard zone of 999 means there is none. The state then stays as it was, so the alerted flag
    // below is set rather than cleared.
    if (m_pxOwner->GetGuardParameters().m_uGuardZoneGuid != 999) {
        m_pxOwner->CreateBehaviour(KX_AI_BEHAVIOUR_DUZARER_GRAZE, KX_AI_SLOT_0, nullptr);
        m_iState = STATE_GRAZING;
    }
    m_pxOwner->GetTacticalSystem().SetIsAlerted(m_iState != STATE_GRAZING);
    m_pxOwner->UpdateNPCStatus();
}

bool KX_AI_LTG_Duzarer::Update() {
    if (m_pxOwner == nullptr) {
        return false;
    }
    KX_AI_Knowledge_System& knowledge = m_pxOwner->GetKnowledgeSystem();
    switch (m_iState) {
        case STATE_NONE:
            if (m_pxOwner->GetGuardParameters().m_uGuardZoneGuid != 999) {
                m_pxOwner->CreateBehaviour(KX_AI_BEHAVIOUR_DUZARER_GRAZE, KX_AI_SLOT_0, nullptr);
                m_iState = STATE_GRAZING;
                m_pxOwner->GetTacticalSystem().SetIsAlerted(false);
                m_pxOwner->UpdateNPCStatus();
            }
            break;
        case STATE_GRAZING:
            // What was felt comes before what was seen: while there is a felt threat, sightings
            // are not looked at in this update, even if the felt one is no player.
            if (const KX_AI_Knowledge* const felt = knowledge.GetClosestActorThreat(KX_AI_KNOWLEDGE_FELT, kAnyAge)) {
                // Only a player's hit turns it, and then against every player.
                if (felt->m_usClassification == KX_ServerActor_Player::kClassification) {
                    m_pxOwner->GetTacticalSystem().SetAllegianceLevel(kPlayerGroup, 0);
                    Attack();
                }
            } else if (const KX_AI_Knowledge* const seen =
                           knowledge.GetClosestActorThreat(KX_AI_KNOWLEDGE_SEEN, kAnyAge)) {
                // Allegiance 0 marks an enemy; a sighting of any other allegiance leaves it
                // grazing.
                if (KX_AI_Tactical_System::CharTypeToAllegiance(seen->m_usDetail) == 0) {
                    Attack();
                }
            }
            break;
        case STATE_ATTACKING: {
            bool in = false;
            bool finished = false;
            m_pxOwner->InBehaviour(in, finished, KX_AI_BEHAVIOUR_DUZARER_ATTACK_ENEMIES, KX_AI_SLOT_0);
            // The attack is over when its behaviour has finished or is no longer in slot 0, for
            // instance because something else replaced it.
            if (!in || finished) {
                BackToGrazing();
            }
            break;
        }
        case STATE_SCRIPTED:
            if (m_bArrived) {
                BackToGrazing();
                m_bArrived = false;
            }
            break;
        default: break;
    }
    return false;
}

// Clears all behaviours and actions first, so that the order does not run beside what was going on
// before. While the state is STATE_SCRIPTED, Update looks at nothing but the arrival flag, so
// threats do not interrupt the order.
void KX_AI_LTG_Duzarer::ImplementBehaviour(KX_AI_BEHAVIOUR_ID id, Tavik_Message* order) {
    if (m_pxOwner == nullptr) {
        return;
    }
    m_pxOwner->DeleteAllBehaviours();
    m_pxOwner->DeleteAllActions();
    m_pxOwner->CreateBehaviour(id, KX_AI_SLOT_0, order);
    m_iState = STATE_SCRIPTED;
    m_pxOwner->GetTacticalSystem().SetIsAlerted(true);
    m_pxOwner->UpdateNPCStatus();
}

void KX_AI_LTG_Duzarer::ProcessArrivalAction(uint32_t action) {
    // Only notes the arrival; the change of behaviour waits for the next Update. Other arrival
    // actions have no effect here.
    if (action == kArrivalActionGraze) {
        m_bArrived = true;
    }
}
