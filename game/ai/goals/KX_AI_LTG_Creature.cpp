/*
 * Runs the long-term goal of a creature, which either guards, attacks or follows a script. Update
 * first serves a restart, then a pending request, and then the current state. Most switches are
 * sent by SendSwitch as a message to the owner; HandleMessage passes such messages to
 * SwitchToState, which starts the behaviour, sets the state and informs the team. Pending requests
 * call SwitchToState directly. The being-scripted flag runs through all of this: while it is set,
 * team updates and news of deaths are held back. The flags are saved, and the scripted state is
 * rebuilt from them on loading.
 */
#include "game/ai/goals/KX_AI_LTG_Creature.h"

#include <new>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "game/actors/KX_ServerActor_NPC.h"
#include "game/actors/KX_ServerEntity_Actor.h"
#include "game/ai/KX_AI_Knowledge.h"
#include "game/ai/KX_AI_Placement_New_Support.h"
#include "game/ai/KX_AI_System.h"
#include "game/ai/KX_ServerEntity_AITeam.h"
#include "game/ai/goals/KX_AI_Behaviour_Creature_AttackEnemies.h"

namespace {
KX_AI_LongTermGoal* MakeCreature(KX_AI_System* owner, KX_AI_LTG_TYPE) {
    return new (std::nothrow) KX_AI_LTG_Creature(owner);
}

// Chunk flag bits for the goal flags they carry.
constexpr uint32_t kChunkFlag80 = 0x80000000u;
// These bits belong to the saved layout and are separate from the goal's own flag values. Changing
// one would make existing chunks load with the wrong flags.
constexpr uint32_t kChunkFlag40 = 0x40000000u;
constexpr uint32_t kChunkFlagBeingScripted = 0x20000000u;
constexpr uint32_t kChunkFlagStopScriptingOnCombat = 0x10000000u;
}  // namespace

KX_AI_LTG_Creature::KX_AI_LTG_Creature(KX_AI_System* owner) : KX_AI_LongTermGoal(owner, KX_AI_LTG_CREATURE) {
    // Set once here, because ClearPendingRequest leaves the sender alone. Without an owner it is
    // 999, the guid for no entity.
    m_xPendingRequest.m_uSenderGuid = owner != nullptr ? owner->GetGuid() : 999;
    ClearPendingRequest();
}

void KX_AI_LTG_Creature::RegisterClasses() {
    KX_AI_System::RegisterGoalClass(KX_AI_LTG_CREATURE, &MakeCreature);
    KX_AI_Placement_New_Support::RegisterBehaviour<KX_AI_Behaviour_Creature_AttackEnemies>(
        KX_AI_BEHAVIOUR_CREATURE_ATTACK_ENEMIES, "Creature Attack Enemies");
}

// The state is what marks a request as pending: Update tests nothing else, so KX_AI_STATE_NONE
// means there is none.
void KX_AI_LTG_Creature::ClearPendingRequest() {
    m_xPendingRequest.m_eState = KX_AI_STATE_NONE;
    m_xPendingRequest.m_uTargetGuid = 999;
    m_xPendingRequest.m_xPosition = Tavik_Vector_3();
    m_xPendingRequest.m_eAlertSource = KX_AI_ALERT_NONE;
}

// Needs an owner and does not test for one; each caller has checked already. The message lives on
// the stack, so it is valid only during the call.
void KX_AI_LTG_Creature::SendSwitch(uint32_t state, uint32_t target, uint32_t alertSource,
                                    const Tavik_Vector_3& position) {
    KX_AI_TM_SwitchState message;
    message.m_uSenderGuid = m_pxOwner->GetGuid();
    message.m_eState = state;
    message.m_uTargetGuid = target;
    message.m_eAlertSource = alertSource;
    message.m_xPosition = position;
    m_pxOwner->HandleMessage(&message);
}

bool KX_AI_LTG_Creature::Update() {
    if (m_pxOwner == nullptr) {
        return false;
    }
    // The pending request is dropped before the test below could act on it. With the state back at
    // none, a creature that has patrol points or a guard zone asks for guard again in this same
    // update.
    if ((m_ucFlags & FLAG_RESTART) != 0) {
        m_pxOwner->DeleteAllBehaviours();
        m_pxOwner->DeleteAllActions();
        m_iState = STATE_NONE;
        ClearPendingRequest();
        m_ucFlags = static_cast<uint8_t>(m_ucFlags & ~FLAGS_ALL);
    }
    // Served before the state switch, so the new state gets its first update at once. A guarding
    // creature asked to attack has its attack behaviour checked in the same call.
    if (m_xPendingRequest.m_eState != KX_AI_STATE_NONE) {
        HandleStateRequestMessage();
    }
    switch (m_iState) {
        case STATE_NONE: {
            const KX_AI_GuardParameters& guard = m_pxOwner->GetGuardParameters();
            // Without patrol points or a zone the creature stays in this state, where its
            // knowledge is not looked at; a message or request can still move it.
            if (guard.m_pxPatrolPoints != nullptr || guard.m_uGuardZoneGuid != 999) {
                SendSwitch(KX_AI_STATE_GUARD, 999, KX_AI_ALERT_NONE, Tavik_Vector_3());
            }
            break;
        }
        case STATE_GUARD: UpdateGuardState(); break;
        case STATE_ATTACK: {
            bool in = false;
            bool finished = false;
            m_pxOwner->InBehaviour(in, finished, KX_AI_BEHAVIOUR_CREATURE_ATTACK_ENEMIES, KX_AI_SLOT_0);
            // Being out of the behaviour counts like finishing it, so an attack that was deleted
            // or never started also ends here.
            if (!in || finished) {
                SendSwitch(KX_AI_STATE_GUARD, 999, KX_AI_ALERT_NONE, Tavik_Vector_3());
            }
            break;
        }
        // A scripted creature is left alone until a message or request changes its state.
        default: break;
    }
    return false;
}

void KX_AI_LTG_Creature::HandleStateRequestMessage() {
    const KX_AI_TM_StateRequest request = m_xPendingRequest;
    KX_AI_TM_SwitchState message;
    message.m_uSenderGuid = 999;
    message.m_eState = request.m_eState;
    message.m_uTargetGuid = request.m_uTargetGuid;
    message.m_xPosition = request.m_xPosition;
    message.m_eAlertSource = request.m_eAlertSource;
    SwitchToState(&message);
    m_xPendingRequest.m_eState = KX_AI_STATE_NONE;
}

// True means the message type is handled here, not that anything changed.
bool KX_AI_LTG_Creature::HandleMessage(KX_AI_Team_Message* message) {
    if (message == nullptr) {
        return false;
    }
    switch (message->m_uType) {
        case KX_AI_Team_Message::kTypeSwitchState:
            SwitchToState(static_cast<KX_AI_TM_SwitchState*>(message));
            return true;
        case KX_AI_Team_Message::kTypeBehaviourPollRequest:
            // The type field is what justifies the cast. A scripted creature takes the poll and
            // does nothing with it, so a team mate's death cannot pull it out of its script.
            if (!GetIsBeingScripted() && static_cast<KX_AI_TM_BehaviourPollRequest*>(message)->m_eEvent ==
                                             KX_AI_TEAM_EVENT_MEMBER_KILLED) {
                OnTeamMemberDeath();
            }
            return true;
        default: return false;
    }
}

// Puts a scripted behaviour in place of whatever the creature was doing. A creature without a team
// is refused.
void KX_AI_LTG_Creature::ImplementBehaviour(KX_AI_BEHAVIOUR_ID id, Tavik_Message* order) {
    if (m_pxOwner == nullptr || m_pxOwner->GetTeam() == nullptr) {
        return;
    }
    // Deleting has to come before CreateBehaviour, or the new scripted behaviour would be removed
    // with the old ones.
    m_pxOwner->DeleteAllBehaviours();
    m_pxOwner->DeleteAllActions();
    SetIsBeingScripted(true);
    // Reset for each order, so a script that should give way to combat must have the flag set
    // after this call.
    SetStopScriptingOnCombat(false);
    m_pxOwner->CreateBehaviour(id, KX_AI_SLOT_0, order);
    SendSwitch(KX_AI_STATE_SCRIPTED, 999, KX_AI_ALERT_NONE, Tavik_Vector_3());
}

// Reports the death to the team along with the killer, where one can still be found. The first
// parameter is ignored: whether the team is alerted depends on the killer's allegiance and on the
// scripting flags.
void KX_AI_LTG_Creature::NPCHasDied(bool /*alertsTeam*/, uint32_t killerGuid) {
    if (m_pxOwner == nullptr || m_pxOwner->GetTeam() == nullptr) {
        return;
    }
    KX_ServerEntity_AITeam* const team = m_pxOwner->GetTeam();
    // A scripted creature's death raises the alert only if its script was allowed to stop for
    // combat.
    const bool scriptingAllowsAlert = !GetIsBeingScripted() || GetStopScriptingOnCombat();
    const KX_ServerEntity_Actor* const killer = KX_ServerEntity_Actor::FindEntity(killerGuid);
    if (killer != nullptr && !killer->IsDestroyed()) {
        // Allegiance level 0 is taken as hostile. A killer at level 1, for example, gives no alert
        // and sets the following argument to true.
        const bool hostile = m_pxOwner->GetTacticalSystem().GetAllegianceLevel(killer->GetCharType()) == 0;
        team->MemberIsDead(m_pxOwner->GetGuid(), hostile && scriptingAllowsAlert, !hostile, killerGuid,
                           killer->GetPosition());
    } else {
        // With the killer gone or unknown, allegiance cannot be judged, so scripting alone decides
        // the alert, and the team gets no guid and a default position.
        team->MemberIsDead(m_pxOwner->GetGuid(), scriptingAllowsAlert, false, 999, Tavik_Vector_3());
    }
}

void KX_AI_LTG_Creature::OnTeamMemberDeath() {
    KX_ServerEntity_AITeam* const team = m_pxOwner != nullptr ? m_pxOwner->GetTeam() : nullptr;
    if (team == nullptr) {
        return;
    }
    // Done before the character type test below, so a creature that will not join the attack still
    // adds the entry.
    if (!team->IsMarkerActive(KX_ServerEntity_AITeam::MARKER_TK)) {
        team->AddTKEntry();
    }
    const KX_ServerActor_NPC* const npc = m_pxOwner->GetOwnerNPC();
    if (npc != nullptr && npc->GetCharType() == kWatchfulCharType) {
        return;
    }
    // The call requires the count but it is not used: unlike the tactical suit, a creature attacks
    // the threat however many team mates are on it.
    uint32_t count = 0;
    const KX_ServerEntity_AITeam::ThreatPosition* const entry =
        team->FindClosestLeastAttendedThreat(count, m_pxOwner->GetMovementSystem().GetPosition());
    if (entry != nullptr) {
        SendSwitch(KX_AI_STATE_ATTACK, entry->m_uThreatGuid, KX_AI_ALERT_DANGEROUS_TEAM_MATE, entry->m_xPosition);
    }
}

// Attacks on what was seen or felt. Any other origin, such as a noise, leaves the alert source at
// none and the creature on guard.
void KX_AI_LTG_Creature::UpdateGuardState() {
    const KX_AI_Knowledge* const knowledge = m_pxOwner->GetKnowledgeSystem().GetBestKnowledge();
    const KX_ServerActor_NPC* const npc = m_pxOwner->GetOwnerNPC();
    if (knowledge == nullptr || npc == nullptr) {
        return;
    }
    uint32_t alertSource = KX_AI_ALERT_NONE;
    if (knowledge->m_eOrigin == KX_AI_KNOWLEDGE_SEEN) {
        // Both sides are squared distances, which spares a square root. A threat exactly at the
        // limit is not near.
        const bool near =
            m_pxOwner->GetMovementSystem().GetPosition().SqdDistanceTo(knowledge->m_xPosition) < kSightAlarmDistanceSq;
        // The watchful type reacts to a sighting at any distance, the others only when it is near.
        if (npc->GetCharType() == kWatchfulCharType || near) {
            alertSource = KX_AI_ALERT_SIGHTING;
        }
    } else if (knowledge->m_eOrigin == KX_AI_KNOWLEDGE_FELT) {
        // Something felt raises the alarm whatever the distance or character type.
        alertSource = KX_AI_ALERT_HIT_OR_GRENADE;
    }
    if (alertSource != KX_AI_ALERT_NONE) {
        SendSwitch(KX_AI_STATE_ATTACK, knowledge->m_uGuid, alertSource, knowledge->m_xPosition);
    }
}

void KX_AI_LTG_Creature::SwitchToState(KX_AI_TM_SwitchState* message) {
    if (message == nullptr || m_pxOwner == nullptr) {
        return;
    }
    KX_ServerEntity_AITeam* const team = m_pxOwner->GetTeam();
    const uint32_t own = m_pxOwner->GetGuid();
    switch (message->m_eState) {
        case KX_AI_STATE_GUARD:
        case KX_AI_STATE_INVESTIGATE: {
            KX_AI_GuardParameters& guard = m_pxOwner->GetGuardParameters();
            // Patrol points win when a zone is set as well. With neither, no behaviour is created
            // and the state stays as it was.
            if (guard.m_pxPatrolPoints != nullptr) {
                m_pxOwner->CreateBehaviour(KX_AI_BEHAVIOUR_SHARED_GUARD_PATROL, KX_AI_SLOT_0, &guard);
                m_iState = STATE_GUARD;
            } else if (guard.m_uGuardZoneGuid != 999) {
                m_pxOwner->CreateBehaviour(KX_AI_BEHAVIOUR_SHARED_GUARD_AREA, KX_AI_SLOT_0, &guard);
                m_iState = STATE_GUARD;
            }
            // Investigating is reported as guarding: a creature does not investigate.
            if (!GetIsBeingScripted() && team != nullptr) {
                team->UpdateMemberState(own, KX_AI_STATE_GUARD, message->m_uTargetGuid);
            }
            break;
        }
        case KX_AI_STATE_ATTACK:
            m_pxOwner->CreateBehaviour(KX_AI_BEHAVIOUR_CREATURE_ATTACK_ENEMIES, KX_AI_SLOT_0, message);
            m_iState = STATE_ATTACK;
            m_pxOwner->ReactedToPlayerSighting();
            if (!GetIsBeingScripted() && team != nullptr) {
                team->UpdateMemberState(own, KX_AI_STATE_ATTACK, message->m_uTargetGuid);
            }
            break;
        case KX_AI_STATE_SCRIPTED: m_iState = STATE_SCRIPTED; break;
        default: break;
    }
    // Runs for each state asked for, even an ignored one, and after the cases because it reads the
    // new state. Anything but guard counts as alerted, scripted included.
    m_pxOwner->GetTacticalSystem().SetIsAlerted(m_iState != STATE_GUARD);
    m_pxOwner->UpdateNPCStatus();
}

// Exchanges the two guids in the pending request. The else matters: with a = 5 and b = 9, a target
// of 5 becomes 9, and a second independent test would turn it straight back into 5.
void KX_AI_LTG_Creature::SwitchAllGuidKnowledge(uint32_t a, uint32_t b) {
    if (m_xPendingRequest.m_uTargetGuid == a) {
        m_xPendingRequest.m_uTargetGuid = b;
    } else if (m_xPendingRequest.m_uTargetGuid == b) {
        m_xPendingRequest.m_uTargetGuid = a;
    }
}

bool KX_AI_LTG_Creature::FillInChunkBuffer(Tavik_DataWriter& writer) {
    uint32_t flags = 0;
    flags |= (m_ucFlags & FLAG_SAVED_80) != 0 ? kChunkFlag80 : 0u;
    flags |= (m_ucFlags & FLAG_SAVED_40) != 0 ? kChunkFlag40 : 0u;
    flags |= (m_ucFlags & FLAG_BEING_SCRIPTED) != 0 ? kChunkFlagBeingScripted : 0u;
    flags |= (m_ucFlags & FLAG_STOP_SCRIPTING_ON_COMBAT) != 0 ? kChunkFlagStopScriptingOnCombat : 0u;
    // The base part must be written first, because loading reads its version word before the
    // creature's. Its result is joined in last, so a failure there does not keep the creature's
    // words from being written.
    const bool ok = KX_AI_LongTermGoal::FillInChunkBuffer(writer);
    return writer.WriteU32(kCreatureChunkVersion) && writer.WriteU32(flags) && ok;
}

bool KX_AI_LTG_Creature::InitialiseFromChunkBuffer(Tavik_DataReader& reader) {
    uint32_t baseVersion = 0;
    if (!reader.ReadU32(baseVersion)) {
        return false;
    }
    // Chunks this old hold no creature part. That is not an error: the flags keep their present
    // values and nothing more is read.
    if (baseVersion < kFirstBaseVersionWithPart) {
        return true;
    }
    uint32_t version = 0;
    uint32_t flags = 0;
    // Every version of the creature part starts with the first one's flags word; a later version is
    // read for that.
    if (!reader.ReadU32(version) || !reader.ReadU32(flags)) {
        return false;
    }
    // Each flag is set or cleared to match the chunk, so values from before the load do not
    // survive.
    SetFlag(FLAG_SAVED_80, (flags & kChunkFlag80) != 0);
    SetFlag(FLAG_SAVED_40, (flags & kChunkFlag40) != 0);
    SetFlag(FLAG_BEING_SCRIPTED, (flags & kChunkFlagBeingScripted) != 0);
    SetFlag(FLAG_STOP_SCRIPTING_ON_COMBAT, (flags & kChunkFlagStopScriptingOnCombat) != 0);
    // The state itself is not saved. Without this, a scripted creature loaded in the none state
    // would ask for guard at its next update if it had patrol points or a zone.
    if (GetIsBeingScripted()) {
        m_iState = STATE_SCRIPTED;
    }
    return true;
}
