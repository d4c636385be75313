/*
 * Stateless helpers for the shared behaviours, plus the registration of their classes. The guard
 * and flee behaviours start an action in slot 0 and call ActionFinished on later updates to learn
 * when to change phase. On arriving at a point, the guard behaviours also call IdleRemark. The
 * remaining helpers draw a chance, pass a state request to the goal and look for a scrambler
 * grenade that covers a position.
 */
#include "game/ai/goals/KX_AI_Behaviour_Shared.h"

#include "engine/core/Tavik_Random.h"
#include "game/actors/KX_ServerActor_NPC.h"
#include "game/ai/KX_AI_Placement_New_Support.h"
#include "game/ai/KX_AI_System.h"
#include "game/ai/KX_AI_Team_Message.h"
#include "game/ai/KX_ServerEntity_AITeam.h"
#include "game/ai/goals/KX_AI_LongTermGoal.h"
#include "game/ai/goals/KX_AI_Behaviour_Shared_Flee.h"
#include "game/ai/goals/KX_AI_Behaviour_Shared_GuardArea.h"
#include "game/ai/goals/KX_AI_Behaviour_Shared_GuardPatrol.h"
#include "game/ai/goals/KX_AI_Behaviour_Shared_Leak_Panic.h"
#include "game/ai/goals/KX_AI_Behaviour_Shared_Scrambled.h"
#include "game/ai/goals/KX_AI_Behaviour_Shared_StaticSuspicious.h"
#include "game/ai/goals/KX_AI_Behaviour_Shared_StickyPanic.h"
#include "game/weapons/KX_ServerEntity_Projectile.h"
#include "game/weapons/KX_ServerEntity_ScramblerGrenade.h"

void KX_AI_Behaviour_Shared::RegisterClasses() {
    KX_AI_Placement_New_Support::RegisterBehaviour<KX_AI_Behaviour_Shared_GuardArea>(KX_AI_BEHAVIOUR_SHARED_GUARD_AREA,
                                                                                    "Shared Guard Area");
    KX_AI_Placement_New_Support::RegisterBehaviour<KX_AI_Behaviour_Shared_GuardPatrol>(
        KX_AI_BEHAVIOUR_SHARED_GUARD_PATROL, "Shared Guard Patrol");
    KX_AI_Placement_New_Support::RegisterBehaviour<KX_AI_Behaviour_Shared_Leak_Panic>(KX_AI_BEHAVIOUR_SHARED_LEAK_PANIC,
                                                                                     "Shared Leak Panic");
    KX_AI_Placement_New_Support::RegisterBehaviour<KX_AI_Behaviour_Shared_StaticSuspicious>(
        KX_AI_BEHAVIOUR_SHARED_STATIC_SUSPICIOUS, "Shared Static Suspicious");
    KX_AI_Placement_New_Support::RegisterBehaviour<KX_AI_Behaviour_Shared_StickyPanic>(
        KX_AI_BEHAVIOUR_SHARED_STICKY_PANIC, "Shared Sticky Panic");
    KX_AI_Placement_New_Support::RegisterBehaviour<KX_AI_Behaviour_Shared_Flee>(KX_AI_BEHAVIOUR_SHARED_FLEE,
                                                                               "Shared Flee");
    KX_AI_Placement_New_Support::RegisterBehaviour<KX_AI_Behaviour_Shared_Scrambled>(KX_AI_BEHAVIOUR_SHARED_SCRAMBLED,
                                                                                    "Shared Scrambled");
}

// The shift drops the lowest bit, so neighbouring draws such as 12 and 13 both give 6, which is
// divisible by 3 and returns true; 14 gives 7 and returns false. Each call also advances the
// generator shared with other code.
bool KX_AI_Behaviour_Shared::OneInThree() { return ((Tavik_Random::s_xSharedGenerator.Step() >> 1) % 3u) == 0; }

void KX_AI_Behaviour_Shared::Speak(KX_AI_System& ai, uint32_t category) {
    if (KX_ServerActor_NPC* const npc = ai.GetOwnerNPC()) {
        npc->Speak(category);
    }
}

void KX_AI_Behaviour_Shared::IdleRemark(KX_AI_System& ai) {
    const KX_ServerEntity_AITeam* const team = ai.GetTeam();
    const KX_ServerActor_NPC* const npc = ai.GetOwnerNPC();
    // The null tests have to stay ahead of the calls through team and npc. AllNPCsGuarding comes
    // last, so it is asked only when the NPC could otherwise speak.
    if (team == nullptr || npc == nullptr || !team->HasLeader() || npc->GetCharType() == 9 || npc->GetCharType() == 10 ||
        !KX_AI_System::AllNPCsGuarding()) {
        return;
    }
    Speak(ai, kSpeechIdle);
}

void KX_AI_Behaviour_Shared::RequestState(const KX_AI_System& ai, KX_AI_LongTermGoal* goal, uint32_t state,
                                          uint32_t target, const Tavik_Vector_3& position, uint32_t alertSource) {
    if (goal == nullptr) {
        return;
    }
    // The request is a local, so the goal must take what it needs from it before
    // RequestStateChange returns.
    KX_AI_TM_StateRequest request;
    request.m_uSenderGuid = ai.GetGuid();
    request.m_eState = state;
    request.m_uTargetGuid = target;
    request.m_xPosition = position;
    request.m_eAlertSource = alertSource;
    goal->RequestStateChange(request);
}

// Returns the first match, not the nearest one, so with overlapping blasts the list order decides.
uint32_t KX_AI_Behaviour_Shared::FindScramblerReaching(const Tavik_Vector_3& position) {
    for (Tavik_Hashed_List_It<KX_ServerEntity_Projectile> it(KX_ServerEntity_Projectile::s_xList, false); !it.Done();
         it.Next(false)) {
        const KX_ServerEntity_Projectile* const projectile = it.GetCurrent();
        if (projectile->GetClassification() != KX_ServerEntity_ScramblerGrenade::kClassification) {
            continue;
        }
        // A projectile of the right classification but another class gives null here and is passed
        // over by the test below.
        const auto* const scrambler = dynamic_cast<const KX_ServerEntity_ScramblerGrenade*>(projectile);
        const float radius = projectile->GetBlastRadius();
        // Squares are compared and the edge counts as reached: with a radius of 5, a position
        // exactly 5 away gives 25 <= 25.
        if (scrambler != nullptr && scrambler->HasGoneOff() &&
            projectile->GetPosition().SqdDistanceTo(position) <= radius * radius) {
            return projectile->GetGuid();
        }
    }
    return 999;
}

// Only the finished flag is passed on; whether the action is still in the slot is dropped. Callers
// use the answer as the gate between phases, so they must ask with the id of the action they
// created.
bool KX_AI_Behaviour_Shared::ActionFinished(const KX_AI_System& ai, KX_AI_ACTION_ID id) {
    bool in = false;
    bool finished = false;
    ai.InAction(in, finished, id, KX_AI_SLOT_0);
    return finished;
}
