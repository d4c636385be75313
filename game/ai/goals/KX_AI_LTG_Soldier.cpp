/*
 * Runs the state machine that the soldier kinds share. Update handles a restart, then a pending
 * request, then the dangers of fire, leaks and grenades, and last the handler of whatever state
 * results. State changes go through SwitchTo, which packs a message for the kind's own
 * SwitchToState; the shared switch here creates the behaviour in slot 0, sets m_iState and ends in
 * FinishSwitch. Orders and team polls from outside enter through HandleMessage. The guid 999
 * stands for nobody throughout.
 */
#include "game/ai/goals/KX_AI_LTG_Soldier.h"

#include <cfloat>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/entity/Tavik_Hashed_List.h"
#include "game/actors/KX_ServerActor_NPC.h"
#include "game/actors/KX_ServerEntity_Actor.h"
#include "game/ai/KX_AI_Knowledge.h"
#include "game/ai/KX_AI_System.h"
#include "game/ai/KX_ServerEntity_AITeam.h"
#include "game/ai/goals/KX_AI_LTG_Infantryman.h"
#include "game/core/KX_Connection.h"
#include "game/weapons/KX_ServerEntity_Projectile.h"
#include "game/weapons/KX_ServerEntity_ScramblerGrenade.h"

namespace {
// Indexed by m_iState, so the entries must stay in the order of the state constants. The numbers
// do not follow that order: index 2 gives 3, while index 4 gives 2.
constexpr KX_OBJ_STATUS kStatusByState[KX_AI_LTG_Soldier::kNumStates] = {1, 1, 3, 5, 2, 4, 7, 8, 9, 1, 1};

float DistanceSq(const Tavik_Vector_3& a, const Tavik_Vector_3& b) {
    const Tavik_Vector_3 offset = a - b;
    return offset.x * offset.x + offset.y * offset.y + offset.z * offset.z;
}

// Chunk flag bits for the goal flags they carry.
constexpr uint32_t kChunkFlagCameFromAttack = 0x80000000u;
constexpr uint32_t kChunkFlagHasAttacked = 0x40000000u;
constexpr uint32_t kChunkFlagBeingScripted = 0x20000000u;
constexpr uint32_t kChunkFlagStopScriptingOnCombat = 0x10000000u;
}  // namespace

KX_AI_LTG_Soldier::KX_AI_LTG_Soldier(KX_AI_System* owner, KX_AI_LTG_TYPE type) : KX_AI_LongTermGoal(owner, type) {
    m_xPendingRequest.m_uSenderGuid = owner != nullptr ? owner->GetGuid() : 999;
    m_xPendingRequest.m_eState = KX_AI_STATE_NONE;
    m_xPendingRequest.m_uTargetGuid = 999;
    m_xPendingRequest.m_eAlertSource = KX_AI_ALERT_NONE;
}

// Messages and the team name a state by a single bit, while m_iState is a plain index: index 3
// becomes 1u << 3, which is 8. The range check also keeps a negative index from reaching the
// shift, where it would be undefined.
uint32_t KX_AI_LTG_Soldier::StateToAIState(int32_t state) {
    return state >= 0 && state < kNumStates ? (1u << state) : KX_AI_STATE_NONE;
}

KX_OBJ_STATUS KX_AI_LTG_Soldier::GetStatus() const {
    return m_iState >= 0 && m_iState < kNumStates ? kStatusByState[m_iState] : 0;
}

// Nothing is torn down here. The next Update deletes the behaviours and actions, so the present
// state stays in force until then.
void KX_AI_LTG_Soldier::Restart() { SetFlag(FLAG_RESTART, true); }

// The sender guid is left alone: the constructor sets it to the owner, and it stays valid from one
// request to the next.
void KX_AI_LTG_Soldier::ClearPendingRequest() {
    m_xPendingRequest.m_eState = KX_AI_STATE_NONE;
    m_xPendingRequest.m_uTargetGuid = 999;
    m_xPendingRequest.m_xPosition = Tavik_Vector_3();
    m_xPendingRequest.m_eAlertSource = KX_AI_ALERT_NONE;
}

// The message lives on this stack frame, so whatever SwitchToState hands it to must take what it
// needs before returning and must not keep the pointer.
void KX_AI_LTG_Soldier::SwitchTo(uint32_t aiState, uint32_t sender, uint32_t target, uint32_t alertSource,
                                 const Tavik_Vector_3& position) {
    KX_AI_TM_SwitchState message;
    message.m_uSenderGuid = sender;
    message.m_eState = aiState;
    message.m_uTargetGuid = target;
    message.m_eAlertSource = alertSource;
    message.m_xPosition = position;
    SwitchToState(&message);
}

void KX_AI_LTG_Soldier::SwitchTo(uint32_t aiState) {
    SwitchTo(aiState, m_pxOwner != nullptr ? m_pxOwner->GetGuid() : 999, 999, KX_AI_ALERT_NONE, Tavik_Vector_3());
}

// Squared distances are enough for a comparison. The test is strict, so of two equally near
// threats the one with the lower index wins. On false, guid and position are left as the caller
// set them.
bool KX_AI_LTG_Soldier::NearestThreatPosition(uint32_t& guid, Tavik_Vector_3& position) const {
    const KX_ServerEntity_AITeam* const team = m_pxOwner != nullptr ? m_pxOwner->GetTeam() : nullptr;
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

void KX_AI_LTG_Soldier::SuspectTeamThreat(KX_AI_Team_Event event) {
    const KX_ServerEntity_AITeam* const team = m_pxOwner != nullptr ? m_pxOwner->GetTeam() : nullptr;
    if (team == nullptr) {
        return;
    }
    const uint32_t own = m_pxOwner->GetGuid();
    // When a mate has noticed something, the nearest of the team's threats is taken, which need
    // not be the one the mate noticed. A newly posted threat is taken itself, however far away it
    // is. With no entry to go by, the state does not change.
    if (event == KX_AI_TEAM_EVENT_GUARD_NOTICED) {
        uint32_t guid = 999;
        Tavik_Vector_3 position;
        if (NearestThreatPosition(guid, position)) {
            SwitchTo(KX_AI_STATE_SUSPICIOUS, own, guid, KX_AI_ALERT_GUNFIRE, position);
        }
    } else if (event == KX_AI_TEAM_EVENT_THREAT_POSTED && team->GetNumTPEntries() > 0) {
        // Entry 0 is the newest, the one just posted.
        if (const KX_ServerEntity_AITeam::ThreatPosition* const entry = team->GetTPEntryByIndex(0)) {
            SwitchTo(KX_AI_STATE_SUSPICIOUS, own, entry->m_uThreatGuid, KX_AI_ALERT_GUNFIRE, entry->m_xPosition);
        }
    }
}

void KX_AI_LTG_Soldier::ReconsiderAfterTeamMateStopped() {
    const KX_ServerEntity_AITeam* const team = m_pxOwner != nullptr ? m_pxOwner->GetTeam() : nullptr;
    if (team == nullptr) {
        return;
    }
    const uint32_t own = m_pxOwner->GetGuid();
    // While this member's own threat is still listed, a mate giving up changes nothing. For
    // example, if it is on B and A is dropped, it carries on; if B is dropped and A remains, it
    // turns to A; with none left, it goes back to guard.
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

void KX_AI_LTG_Soldier::ReturnToGuardWhenFinished(KX_AI_BEHAVIOUR_ID id, KX_AI_Slot_Descriptor slot) {
    if (m_pxOwner == nullptr) {
        return;
    }
    bool in = false;
    bool finished = false;
    m_pxOwner->InBehaviour(in, finished, id, slot);
    // A behaviour that is not found in the slot counts as finished. Otherwise a soldier whose
    // behaviour was deleted or replaced would stay in the state for good.
    if (in && !finished) {
        return;
    }
    SwitchTo(KX_AI_STATE_GUARD);
}

// Types without a case, such as 2, 3 or 7, count as gunfire, so a newly added sound is treated
// that way until it gets a case here.
uint32_t KX_AI_LTG_Soldier::HeardAlertSource(uint16_t soundType) {
    switch (soundType) {
        case 0: return 5;
        case 1:
        case 5: return KX_AI_ALERT_MOVEMENT;
        case 4: return KX_AI_ALERT_BULLET_IMPACT;
        case 6: return KX_AI_ALERT_EXPLOSION;
        default: return KX_AI_ALERT_GUNFIRE;
    }
}

void KX_AI_LTG_Soldier::LogStateChange(int32_t previous) const {
    if (m_iState != previous && m_pxOwner != nullptr) {
        KX_Connection::Log(2, u"NPC %u: %s -> %s", m_pxOwner->GetGuid(), KX_AI_LTG_Infantryman::StateName(previous),
                           KX_AI_LTG_Infantryman::StateName(m_iState));
    }
}

void KX_AI_LTG_Soldier::TellTeam(uint32_t aiState, uint32_t target) {
    if (m_pxOwner == nullptr) {
        return;
    }
    if (KX_ServerEntity_AITeam* const team = m_pxOwner->GetTeam()) {
        team->UpdateMemberState(m_pxOwner->GetGuid(), aiState, target);
    }
}

// Patrol points win over a guard zone when both are set, and m_iState changes only if there is one
// of them to guard. The behaviour receives the owner's own parameters, not a copy. Callers must
// have checked the owner.
void KX_AI_LTG_Soldier::EnterGuardState() {
    KX_AI_GuardParameters& guard = m_pxOwner->GetGuardParameters();
    if (guard.m_pxPatrolPoints != nullptr) {
        m_pxOwner->CreateBehaviour(KX_AI_BEHAVIOUR_SHARED_GUARD_PATROL, KX_AI_SLOT_0, &guard);
        m_iState = STATE_GUARD;
    } else if (guard.m_uGuardZoneGuid != 999) {
        m_pxOwner->CreateBehaviour(KX_AI_BEHAVIOUR_SHARED_GUARD_AREA, KX_AI_SLOT_0, &guard);
        m_iState = STATE_GUARD;
    }
    TellTeam(KX_AI_STATE_GUARD, 999);
}

// Must run after m_iState has its new value, since the alerted flag is derived from it. Every
// state but guard counts as alerted, including no state and scripted.
void KX_AI_LTG_Soldier::FinishSwitch(int32_t previous) {
    m_pxOwner->GetTacticalSystem().SetIsAlerted(m_iState != STATE_GUARD);
    m_pxOwner->UpdateNPCStatus();
    LogStateChange(previous);
}

void KX_AI_LTG_Soldier::SwitchToGuardSuspiciousOrDefending(KX_AI_TM_SwitchState* message,
                                                           KX_AI_BEHAVIOUR_ID suspicious, KX_AI_BEHAVIOUR_ID defending) {
    if (message == nullptr || m_pxOwner == nullptr) {
        return;
    }
    // Kept from before the switch so that FinishSwitch can tell a real change from entering the
    // same state again, which is not logged.
    const int32_t previous = m_iState;
    switch (message->m_eState) {
        case KX_AI_STATE_GUARD:
            EnterGuardState();
            break;
        case KX_AI_STATE_SUSPICIOUS:
            m_pxOwner->CreateBehaviour(suspicious, KX_AI_SLOT_0, message);
            m_iState = STATE_SUSPICIOUS;
            TellTeam(KX_AI_STATE_SUSPICIOUS, message->m_uTargetGuid);
            break;
        case KX_AI_STATE_DEFENDING:
            m_pxOwner->CreateBehaviour(defending, KX_AI_SLOT_0, message);
            m_iState = STATE_DEFENDING;
            TellTeam(KX_AI_STATE_DEFENDING, message->m_uTargetGuid);
            m_pxOwner->ReactedToPlayerSighting();
            break;
        case KX_AI_STATE_FLEEING:
        case KX_AI_STATE_SCRAMBLED:
        case KX_AI_STATE_LEAKING:
        case KX_AI_STATE_STICKY:
            // These four states do not go through TellTeam here, unlike the others, so this switch
            // sends the team no word of a panic.
            SwitchToSharedState(message);
            break;
        case KX_AI_STATE_SCRIPTED:
            // No behaviour is created, because ImplementBehaviour has already put the scripted one
            // in slot 0 before it switches.
            m_iState = STATE_SCRIPTED;
            TellTeam(KX_AI_STATE_SCRIPTED, 999);
            break;
        default: break;  // investigate, attack and mixed bits: these kinds have no such state
    }
    // Reached for ignored states as well: the alerted flag and status are refreshed from the
    // unchanged state, and nothing is logged.
    FinishSwitch(previous);
}

void KX_AI_LTG_Soldier::SuspectWhatIsSeenOrFelt() {
    if (m_pxOwner == nullptr) {
        return;
    }
    const KX_AI_Knowledge* const knowledge = m_pxOwner->GetKnowledgeSystem().GetBestKnowledge();
    if (knowledge == nullptr) {
        return;
    }
    uint32_t alertSource = KX_AI_ALERT_NONE;
    switch (knowledge->m_eOrigin) {
        case KX_AI_KNOWLEDGE_SEEN: alertSource = KX_AI_ALERT_SIGHTING; break;
        case KX_AI_KNOWLEDGE_FELT: alertSource = KX_AI_ALERT_HIT_OR_GRENADE; break;
        // Only the best record is judged. If that one was merely heard, the check ends here, even
        // when something seen ranks below it.
        default: return;
    }
    const uint32_t own = m_pxOwner->GetGuid();
    SwitchTo(KX_AI_STATE_SUSPICIOUS, own, knowledge->m_uGuid, alertSource, knowledge->m_xPosition);
    if (KX_ServerEntity_AITeam* const team = m_pxOwner->GetTeam()) {
        // The poll comes after the switch because the shared switch tells the team this member's
        // new state and target first, so mates answer with that already recorded.
        team->RequestTeamMemberBehaviourPoll(KX_AI_TEAM_EVENT_GUARD_NOTICED, own);
    }
}

bool KX_AI_LTG_Soldier::Update() {
    // Comes before the request check and clears the request too, so that an order given before the
    // restart is not carried out after it.
    if ((m_ucFlags & FLAG_RESTART) != 0) {
        if (m_pxOwner != nullptr) {
            m_pxOwner->DeleteAllBehaviours();
            m_pxOwner->DeleteAllActions();
        }
        m_iState = STATE_NONE;
        ClearPendingRequest();
        // Scripting ends with a restart.
        m_ucFlags = static_cast<uint8_t>(m_ucFlags & ~FLAGS_ALL);
    }
    if (IsRequestPending()) {
        HandleStateRequestMessage();
    }
    // The dangers come after the request, so they override it within the same call: a soldier
    // ordered to investigate while burning ends in STATE_STICKY, and that state's handler runs
    // below. The order among them matters too, since the sticky state makes the leak and grenade
    // checks return at once.
    CheckForFlamingDeath();
    CheckForAirTankLeak();
    CheckForGrenades();
    switch (m_iState) {
        case STATE_NONE:
            if (m_pxOwner != nullptr) {
                const KX_AI_GuardParameters& guard = m_pxOwner->GetGuardParameters();
                // The same two conditions as in EnterGuardState, so a soldier with nothing to
                // guard waits without a state instead of trying to switch on each update. One that
                // does switch gets its first UpdateGuardState in the next call, because this
                // switch has already chosen its case.
                if (guard.m_pxPatrolPoints != nullptr || guard.m_uGuardZoneGuid != 999) {
                    SwitchTo(KX_AI_STATE_GUARD);
                }
            }
            break;
        case STATE_GUARD: UpdateGuardState(); break;
        case STATE_INVESTIGATE: UpdateInvestigateState(); break;
        case STATE_ATTACK: UpdateAttackState(); break;
        case STATE_SUSPICIOUS: UpdateSuspiciousState(); break;
        case STATE_DEFENDING: UpdateDefendingState(); break;
        case STATE_FLEEING: UpdateFleeingState(); break;
        case STATE_SCRAMBLED: UpdateScrambledState(); break;
        case STATE_LEAKING: UpdateLeakingState(); break;
        case STATE_STICKY: UpdateStickyState(); break;
        case STATE_SCRIPTED: UpdateScriptedState(); break;
        default: break;
    }
    return false;
}

// Burning uses the sticky panic state. Unlike the leak and grenade checks, this one also
// interrupts a scripted, scrambled or leaking soldier. Being in the state already is excluded, or
// the behaviour would be created anew on every update while the fire lasts.
void KX_AI_LTG_Soldier::CheckForFlamingDeath() {
    if (m_iState == STATE_STICKY || !RunsAboutWhenBurning() || m_pxOwner == nullptr) {
        return;
    }
    const KX_ServerActor_NPC* const npc = m_pxOwner->GetOwnerNPC();
    if (npc != nullptr && npc->GetFireTimeRemaining() > 0.0f) {
        SwitchTo(KX_AI_STATE_STICKY);
    }
}

void KX_AI_LTG_Soldier::CheckForAirTankLeak() {
    // The leaking state itself is in this list so that the panic is started once and not again on
    // each update while the timer runs.
    if (!HasAirTank() || m_iState == STATE_SCRAMBLED || m_iState == STATE_LEAKING || m_iState == STATE_STICKY ||
        m_iState == STATE_SCRIPTED || m_pxOwner == nullptr) {
        return;
    }
    const KX_ServerActor_NPC* const npc = m_pxOwner->GetOwnerNPC();
    if (npc != nullptr && npc->GetAirTankLeakTimer() > 0.0f) {
        SwitchTo(KX_AI_STATE_LEAKING);
    }
}

// Dangers are tried in order of rank and the first that applies ends the check: a scrambler that
// has gone off, a grenade stuck to this NPC, a dangerous team mate, then a grenade it has seen. A
// fleeing soldier can still be scrambled or turn sticky, but does not start to flee again.
void KX_AI_LTG_Soldier::CheckForGrenades() {
    if (m_iState == STATE_SCRAMBLED || m_iState == STATE_LEAKING || m_iState == STATE_STICKY ||
        m_iState == STATE_SCRIPTED || m_pxOwner == nullptr) {
        return;
    }
    KX_ServerActor_NPC* const npc = m_pxOwner->GetOwnerNPC();
    if (npc == nullptr) {
        return;
    }
    const Tavik_Vector_3 position = npc->GetPosition();

    if (CanBeScrambled()) {
        // Goes through the live projectiles and not through this NPC's knowledge, since the effect
        // strikes whether or not the grenade was noticed.
        for (Tavik_Hashed_List_It<KX_ServerEntity_Projectile> it(KX_ServerEntity_Projectile::s_xList, false);
             !it.Done(); it.Next(false)) {
            const KX_ServerEntity_Projectile* const projectile = it.GetCurrent();
            if (projectile->GetClassification() != kScramblerGrenade) {
                continue;
            }
            const auto* const scrambler = dynamic_cast<const KX_ServerEntity_ScramblerGrenade*>(projectile);
            const float radius = projectile->GetBlastRadius();
            // Both sides are squared to avoid a root: with a radius of 5, a grenade 4 away gives
            // 16 <= 25 and scrambles. One that has not gone off yet is left to the fleeing check
            // further down.
            if (scrambler != nullptr && scrambler->HasGoneOff() &&
                DistanceSq(projectile->GetPosition(), position) <= radius * radius) {
                SwitchTo(KX_AI_STATE_SCRAMBLED, 999, projectile->GetGuid(), KX_AI_ALERT_HIT_OR_GRENADE,
                         projectile->GetPosition());
                return;
            }
        }
    }

    if (IsAfraidOfGrenades() && (npc->GetNPCFlags() & KX_ServerActor_NPC::NPC_FLAG_STICKY_GRENADE_ATTACHED) != 0 &&
        npc->GetHealth() > 0.0f && !npc->IsDestroyed()) {
        SwitchTo(KX_AI_STATE_STICKY);
        return;
    }

    if (m_iState == STATE_FLEEING) {
        return;
    }

    // Applies to kinds that do not fear grenades as well. The switch carries no position, only the
    // mate's guid, so the flee behaviour has to find the danger through that guid.
    if (const KX_ServerEntity_AITeam* const team = m_pxOwner->GetTeam()) {
        const uint32_t mateGuid = team->GetClosestDangerousMember(position, m_pxOwner->GetGuid());
        const KX_ServerActor_NPC* const mate = KX_ServerActor_NPC::FindEntity(mateGuid);
        if (mate != nullptr && DistanceSq(mate->GetPosition(), position) < kDangerousMateDistanceSq) {
            SwitchTo(KX_AI_STATE_FLEEING, 999, mateGuid, KX_AI_ALERT_DANGEROUS_TEAM_MATE, Tavik_Vector_3());
            return;
        }
    }

    if (IsAfraidOfGrenades()) {
        static constexpr uint16_t kFeared[] = {kFragGrenade, kScramblerGrenade, kFragmentMortarShell,
                                               kFragmentMortarBomblet};
        KX_AI_Knowledge_System& knowledge = m_pxOwner->GetKnowledgeSystem();
        const KX_AI_Knowledge* record = nullptr;
        // The array order is a priority, not a distance: the search stops at the first class with
        // a seen record, and that record alone is judged below.
        for (uint16_t classification : kFeared) {
            record = knowledge.GetClosestKnowledgeClass(classification, KX_AI_KNOWLEDGE_SEEN, FLT_MAX);
            if (record != nullptr) {
                break;
            }
        }
        if (record == nullptr) {
            return;
        }
        // Knowledge can outlast the projectile it describes, so the live object is looked up
        // again. Without it there is no blast radius to compare with, and no reason to run.
        const KX_ServerEntity_Projectile* const projectile = KX_ServerEntity_Projectile::s_xList.FindObject(record->m_uGuid);
        // Distance and position come from the NPC's own record, so it reacts to where it believes
        // the grenade to be. With a recorded distance of 6 and a radius of 8 it flees; at 9 it
        // stays.
        if (projectile != nullptr && record->m_fDistance <= projectile->GetBlastRadius()) {
            SwitchTo(KX_AI_STATE_FLEEING, 999, projectile->GetGuid(), KX_AI_ALERT_HIT_OR_GRENADE, record->m_xPosition);
        }
    }
}

bool KX_AI_LTG_Soldier::HandleMessage(KX_AI_Team_Message* message) {
    if (message == nullptr) {
        return false;
    }
    // The casts are static and rest on m_uType alone, so a sender must set the type that matches
    // the object it passes. False means that the message was not one for this goal.
    switch (message->m_uType) {
        case KX_AI_Team_Message::kTypeSwitchState:
            SwitchToState(static_cast<KX_AI_TM_SwitchState*>(message));
            return true;
        case KX_AI_Team_Message::kTypeBehaviourPollRequest:
            CheckForBehaviourChange(static_cast<KX_AI_TM_BehaviourPollRequest*>(message));
            return true;
        default:
            return false;
    }
}

void KX_AI_LTG_Soldier::ImplementBehaviour(KX_AI_BEHAVIOUR_ID id, Tavik_Message* order) {
    if (m_pxOwner == nullptr || m_pxOwner->GetTeam() == nullptr) {
        return;
    }
    // The old behaviours have to go before the new one is created, or this would delete the
    // scripted behaviour as well. The switch comes last and only records the state. An NPC without
    // a team ignores the order altogether.
    m_pxOwner->DeleteAllBehaviours();
    m_pxOwner->DeleteAllActions();
    SetIsBeingScripted(true);
    // A script starts out as one that combat does not end; whoever wants it to end must set this
    // flag after the call.
    SetStopScriptingOnCombat(false);
    m_pxOwner->CreateBehaviour(id, KX_AI_SLOT_0, order);
    m_pxOwner->GetTeam()->UpdateMemberState(m_pxOwner->GetGuid(), KX_AI_STATE_SCRIPTED, 999);
    SwitchTo(KX_AI_STATE_SCRIPTED);
}

void KX_AI_LTG_Soldier::NPCHasDied(bool alertsTeam, uint32_t killerGuid) {
    if (m_pxOwner == nullptr || m_pxOwner->GetTeam() == nullptr) {
        return;
    }
    KX_ServerEntity_AITeam* const team = m_pxOwner->GetTeam();
    // A death during a script raises no alert unless the script was one that combat may stop.
    const bool scriptingAllowsAlert = !GetIsBeingScripted() || GetStopScriptingOnCombat();
    // Players and NPCs alike are server actors.
    bool killerFound = false;
    int32_t killerType = 0;
    Tavik_Vector_3 killerPosition;
    if (const KX_ServerEntity_Actor* const actor = KX_ServerEntity_Actor::FindEntity(killerGuid)) {
        killerFound = true;
        killerType = actor->GetCharType();
        killerPosition = actor->GetPosition();
    }
    if (killerFound) {
        // Any allegiance level other than 0 makes the killer friendly, and a friendly killer
        // suppresses the alert. A hostile killer with alertsTeam set alerts the team, provided
        // that the scripting allows it.
        const bool friendly = m_pxOwner->GetTacticalSystem().GetAllegianceLevel(killerType) != 0;
        const bool alert = alertsTeam && !friendly && scriptingAllowsAlert;
        team->MemberIsDead(m_pxOwner->GetGuid(), alert, friendly, killerGuid, killerPosition);
    } else {
        // With no killer to be found, alertsTeam is not consulted: the scripting alone decides,
        // and the team gets neither a guid nor a real position.
        team->MemberIsDead(m_pxOwner->GetGuid(), scriptingAllowsAlert, false, 999, Tavik_Vector_3());
    }
}

// Exchanges the two guids instead of replacing one. The else matters: with two separate tests, a
// target of a would become b and then at once a again.
void KX_AI_LTG_Soldier::SwitchAllGuidKnowledge(uint32_t a, uint32_t b) {
    if (m_xPendingRequest.m_uTargetGuid == a) {
        m_xPendingRequest.m_uTargetGuid = b;
    } else if (m_xPendingRequest.m_uTargetGuid == b) {
        m_xPendingRequest.m_uTargetGuid = a;
    }
}

// Writes the version, a zero and the flag word, in the order in which InitialiseFromChunkBuffer
// reads them. The bits are separate from those in m_ucFlags, so the flags in memory can be
// renumbered without changing stored data. A scripted soldier that has attacked gives 0x40000000 |
// 0x20000000 = 0x60000000. A pending restart is not written.
bool KX_AI_LTG_Soldier::FillInChunkBuffer(Tavik_DataWriter& writer) {
    uint32_t flags = 0;
    flags |= (m_ucFlags & FLAG_CAME_FROM_ATTACK) != 0 ? kChunkFlagCameFromAttack : 0u;
    flags |= (m_ucFlags & FLAG_HAS_ATTACKED) != 0 ? kChunkFlagHasAttacked : 0u;
    flags |= (m_ucFlags & FLAG_BEING_SCRIPTED) != 0 ? kChunkFlagBeingScripted : 0u;
    flags |= (m_ucFlags & FLAG_STOP_SCRIPTING_ON_COMBAT) != 0 ? kChunkFlagStopScriptingOnCombat : 0u;
    const bool ok = writer.WriteU32(kChunkVersion);
    return writer.WriteU32(0) && writer.WriteU32(flags) && ok;
}

// False means that a read failed. Version 0, or a second word other than zero, counts as success
// but leaves the flags untouched and the rest of the chunk unread. Every other version is read
// with this one layout.
bool KX_AI_LTG_Soldier::InitialiseFromChunkBuffer(Tavik_DataReader& reader) {
    uint32_t version = 0;
    if (!reader.ReadU32(version)) {
        return false;
    }
    if (version == 0) {
        return true;
    }
    uint32_t reserved = 0;
    if (!reader.ReadU32(reserved)) {
        return false;
    }
    if (reserved != 0) {
        return true;
    }
    uint32_t flags = 0;
    if (!reader.ReadU32(flags)) {
        return false;
    }
    SetFlag(FLAG_CAME_FROM_ATTACK, (flags & kChunkFlagCameFromAttack) != 0);
    SetFlag(FLAG_HAS_ATTACKED, (flags & kChunkFlagHasAttacked) != 0);
    SetFlag(FLAG_BEING_SCRIPTED, (flags & kChunkFlagBeingScripted) != 0);
    SetFlag(FLAG_STOP_SCRIPTING_ON_COMBAT, (flags & kChunkFlagStopScriptingOnCombat) != 0);
    // State and request are not stored: only a scripted soldier comes back in its state.
    if (GetIsBeingScripted()) {
        // Set directly and not through SwitchTo, so loading creates no behaviour, sends the team
        // nothing and does not refresh the NPC's status.
        m_iState = STATE_SCRIPTED;
    }
    return true;
}

// Changes the state and the behaviour but does not call FinishSwitch, which is left to the caller.
// False means that the message asked for some other state and nothing was touched. The leak and
// sticky panics get no message, so they cannot depend on a target or position.
bool KX_AI_LTG_Soldier::SwitchToSharedState(KX_AI_TM_SwitchState* message) {
    if (message == nullptr || m_pxOwner == nullptr) {
        return false;
    }
    switch (message->m_eState) {
        case KX_AI_STATE_FLEEING:
            m_pxOwner->CreateBehaviour(KX_AI_BEHAVIOUR_SHARED_FLEE, KX_AI_SLOT_0, message);
            m_iState = STATE_FLEEING;
            return true;
        case KX_AI_STATE_SCRAMBLED:
            m_pxOwner->CreateBehaviour(KX_AI_BEHAVIOUR_SHARED_SCRAMBLED, KX_AI_SLOT_0, message);
            m_iState = STATE_SCRAMBLED;
            return true;
        case KX_AI_STATE_LEAKING:
            m_pxOwner->CreateBehaviour(KX_AI_BEHAVIOUR_SHARED_LEAK_PANIC, KX_AI_SLOT_0, nullptr);
            m_iState = STATE_LEAKING;
            return true;
        case KX_AI_STATE_STICKY:
            m_pxOwner->CreateBehaviour(KX_AI_BEHAVIOUR_SHARED_STICKY_PANIC, KX_AI_SLOT_0, nullptr);
            m_iState = STATE_STICKY;
            return true;
        default:
            return false;
    }
}

// Passes a team event to the hook for the current state, so a kind overrides just the states in
// which it reacts. With noStateAsGuard set, a soldier that has not entered a state yet answers as
// a guard would; without it, the event is dropped.
void KX_AI_LTG_Soldier::CheckForStateBehaviourChange(KX_AI_Team_Event event, bool noStateAsGuard) {
    switch (m_iState) {
        case STATE_GUARD: CheckForGuardBehaviourChange(event); break;
        case STATE_INVESTIGATE: CheckForInvestigateBehaviourChange(event); break;
        case STATE_ATTACK: CheckForAttackingBehaviourChange(event); break;
        case STATE_SUSPICIOUS: CheckForSuspiciousBehaviourChange(event); break;
        case STATE_DEFENDING: CheckForDefendingBehaviourChange(event); break;
        case STATE_FLEEING: CheckForFleeingBehaviourChange(event); break;
        case STATE_SCRAMBLED: CheckForScrambledBehaviourChange(event); break;
        case STATE_LEAKING: CheckForLeakingBehaviourChange(event); break;
        case STATE_STICKY: CheckForStickyBehaviourChange(event); break;
        case STATE_SCRIPTED: CheckForScriptedBehaviourChange(event); break;
        default:
            if (noStateAsGuard) {
                CheckForGuardBehaviourChange(event);
            }
            break;
    }
}
