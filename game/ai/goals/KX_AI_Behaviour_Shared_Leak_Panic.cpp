/*
 * Settles the panic once, in the constructor: either a sprinting random run or standing still,
 * each with its own cry. The update renews the animation request and moves a finished run on to
 * standing; the destructor undoes the sprint.
 */
#include "game/ai/goals/KX_AI_Behaviour_Shared_Leak_Panic.h"

#include "game/actors/KX_ServerActor_NPC.h"
#include "game/ai/KX_AI_System.h"
#include "game/ai/goals/KX_AI_Behaviour_Shared.h"

KX_AI_Behaviour_Shared_Leak_Panic::KX_AI_Behaviour_Shared_Leak_Panic(KX_AI_System* owner, void* /*parameter*/)
    : KX_AI_Behaviour(owner, KX_AI_BEHAVIOUR_SHARED_LEAK_PANIC) {
    if (KX_AI_Behaviour_Shared::OneInThree()) {
        m_pxOwner->GetMovementSystem().SetMovementMode(KX_AI_MOVE_SPRINT);
        m_pxOwner->CreateAction(KX_AI_ACTION_RANDOM_MOVEMENT, KX_AI_SLOT_0, nullptr);
        KX_AI_Behaviour_Shared::Speak(*m_pxOwner, KX_AI_Behaviour_Shared::kSpeechPanicRun);
        m_iPhase = 1;
    } else {
        KX_AI_Behaviour_Shared::Speak(*m_pxOwner, KX_AI_Behaviour_Shared::kSpeechPanicStand);
        m_iPhase = 2;
    }
}

KX_AI_Behaviour_Shared_Leak_Panic::~KX_AI_Behaviour_Shared_Leak_Panic() {
    m_pxOwner->GetMovementSystem().SetMovementMode(KX_AI_MOVE_WALK);
    m_pxOwner->DeleteAllActions();
}

void KX_AI_Behaviour_Shared_Leak_Panic::Update() {
    m_pxOwner->GetCurrentAnimRequests().AddFlag(KX_AI_Behaviour_Shared::kAnimPanic);
    // Phase 2 is final. Deleting the finished action as the phase changes means this branch runs
    // once, and the NPC then stands until the behaviour is replaced.
    if (m_iPhase == 1 && KX_AI_Behaviour_Shared::ActionFinished(*m_pxOwner, KX_AI_ACTION_RANDOM_MOVEMENT)) {
        m_pxOwner->DeleteAction(KX_AI_ACTION_RANDOM_MOVEMENT, KX_AI_SLOT_0);
        m_iPhase = 2;
    }
}
