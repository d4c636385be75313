/*
 * Sends a panicking NPC sprinting, either after a team-mate or at random. The constructor picks
 * the course and, unless the NPC is burning, adds an entry to the team's conversation. In the
 * update, phase 1 is the random run, phase 2 the chase and phase 3 waiting near the mate; phase 0
 * leaves only the animation. The destructor restores walking and removes the actions.
 */
#include "game/ai/goals/KX_AI_Behaviour_Shared_StickyPanic.h"

#include "game/actors/KX_ServerActor_NPC.h"
#include "game/ai/KX_AI_System.h"
#include "game/ai/KX_Conversation_System.h"
#include "game/ai/KX_ServerEntity_AITeam.h"
#include "game/ai/goals/KX_AI_Behaviour_Shared.h"

KX_AI_Behaviour_Shared_StickyPanic::KX_AI_Behaviour_Shared_StickyPanic(KX_AI_System* owner, void* /*parameter*/)
    : KX_AI_Behaviour(owner, KX_AI_BEHAVIOUR_SHARED_STICKY_PANIC) {
    const KX_ServerActor_NPC* const npc = m_pxOwner->GetOwnerNPC();
    const bool burning = npc != nullptr && npc->GetFireTimeRemaining() > 0.0f;
    const int32_t charType = npc != nullptr ? npc->GetCharType() : 0;
    KX_ServerEntity_AITeam* const team = m_pxOwner->GetTeam();
    bool chasing = false;
    if (KX_AI_Behaviour_Shared::OneInThree() && charType != 18) {
        m_pxOwner->GetMovementSystem().SetMovementMode(KX_AI_MOVE_SPRINT);
        m_uTeamMateGuid = team != nullptr ? team->GetClosestAliveMemberGuid(m_pxOwner->GetPosition(), m_pxOwner->GetGuid())
                                          : 999;
        // The team picks by its members' states; only a team-mate still alive is worth running to.
        const KX_ServerActor_NPC* const mate = KX_ServerActor_NPC::FindEntity(m_uTeamMateGuid);
        // The guid is kept only for a mate that is found alive. Otherwise it goes back to 999 and
        // the NPC falls through to the random run below, so a failed choice never leaves it
        // without a movement action.
        if (mate != nullptr && mate->GetHealth() > 0.0f) {
            ChaseTeamMate(mate->GetPosition());
            chasing = true;
        } else {
            m_uTeamMateGuid = 999;
        }
        if (!burning) {
            KX_Conversation_System::AddToConversation(static_cast<int32_t>(m_pxOwner->GetTeamGuid()), m_pxOwner->GetGuid(), 1);
        }
    }
    if (!chasing) {
        m_pxOwner->GetMovementSystem().SetMovementMode(KX_AI_MOVE_SPRINT);
        m_pxOwner->CreateAction(KX_AI_ACTION_RANDOM_MOVEMENT, KX_AI_SLOT_0, nullptr);
        m_iPhase = 1;
        if (!burning) {
            KX_Conversation_System::AddToConversation(static_cast<int32_t>(m_pxOwner->GetTeamGuid()), m_pxOwner->GetGuid(), 2);
        }
    }
}

KX_AI_Behaviour_Shared_StickyPanic::~KX_AI_Behaviour_Shared_StickyPanic() {
    m_pxOwner->GetMovementSystem().SetMovementMode(KX_AI_MOVE_WALK);
    m_pxOwner->DeleteAllActions();
}

// Starts or resumes a chase: the constructor uses it for the first run, and phase 3 when the mate
// has moved off. Setting the timer here gives the new action a full 1.0 before it is re-aimed.
void KX_AI_Behaviour_Shared_StickyPanic::ChaseTeamMate(const Tavik_Vector_3& position) {
    Tavik_Vector_3 target = position;
    m_pxOwner->CreateAction(KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0, &target);
    m_iPhase = 2;
    m_fRetargetTimer = 1.0f;
}

void KX_AI_Behaviour_Shared_StickyPanic::Update() {
    m_pxOwner->GetCurrentAnimRequests().AddFlag(KX_AI_Behaviour_Shared::kAnimPanic);
    const float slice = m_pxOwner->GetAITimeSlice(KX_AI_TIMESCALE_BEHAVIOURS);
    const KX_ServerActor_NPC* const mate = KX_ServerActor_NPC::FindEntity(m_uTeamMateGuid);
    switch (m_iPhase) {
        case 1:
            if (KX_AI_Behaviour_Shared::ActionFinished(*m_pxOwner, KX_AI_ACTION_RANDOM_MOVEMENT)) {
                m_pxOwner->DeleteAction(KX_AI_ACTION_RANDOM_MOVEMENT, KX_AI_SLOT_0);
                m_iPhase = 0;
            }
            break;
        case 2: {
            // The mate is looked up afresh each update because it may vanish during the chase;
            // phase 3 then does nothing for a null mate.
            if (mate == nullptr) {
                m_iPhase = 3;
                break;
            }
            // Distances are squared, so the chase stops within 2 units and phase 3 resumes it only
            // beyond 4. At 3 units neither test changes the phase, which prevents constant
            // stopping and starting.
            if (mate->GetPosition().SqdDistanceTo(m_pxOwner->GetPosition()) <= 4.0f) {
                m_pxOwner->DeleteAction(KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0);
                m_iPhase = 3;
            }
            m_fRetargetTimer -= slice;
            if (m_fRetargetTimer <= 0.0f) {
                Tavik_Vector_3 target = mate->GetPosition();
                m_pxOwner->CreateAction(KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0, &target);
                m_fRetargetTimer = 1.0f;
            }
            break;
        }
        case 3:
            if (mate != nullptr && mate->GetPosition().SqdDistanceTo(m_pxOwner->GetPosition()) > 16.0f) {
                ChaseTeamMate(mate->GetPosition());
            }
            break;
        default:
            break;
    }
}
