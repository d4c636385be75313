/*
 * Rates how much an NPC matters and rations the sense time that all NPCs share in a frame.
 * BeginFrame clears the frame's total; an NPC then asks CanIUpdateSenses, and if allowed its
 * update is bracketed by BeginSenseUpdate and EndSenseUpdate, which add its time to the total, and
 * IHaveUpdatedSenses takes it off the waiting queue. The start time is a single shared value, so
 * these brackets must not overlap. EndFrame folds the total into a running average.
 */
#include "game/ai/KX_AI_UpdateScheduler.h"

#include "engine/core/Tavik_Bounding_Box.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/entity/Tavik_Hashed_List.h"
#include "engine/physics/Tavik_Module_Handler.h"
#include "engine/physics/Tavik_Module_System.h"
#include "game/ai/KX_AI_System.h"
#include "game/player/KX_ServerActor_Player.h"

// Columns follow the kImportance values, so the senses row gives 0.25 s to a near NPC and 1 s to a
// normal one; the order here and those constants must change together.
const float s_afAITimescales[4][3] = {
    {0.25f, 1.0f, 0.0f},  // senses
    {0.2f, 0.9f, 0.0f},   // long-term goal
    {0.0f, 0.0f, 0.0f},   // behaviours
    {0.0f, 0.0f, 0.0f},   // actions
};

uint32_t KX_AI_UpdateScheduler::s_auSensesUpdateQueue[kQueueSize] = {};
uint32_t KX_AI_UpdateScheduler::s_uGuidsInQueue = 0;
float KX_AI_UpdateScheduler::s_fTotalFrameUpdateTime = 0.0f;
float KX_AI_UpdateScheduler::s_fAIUpdateStartTime = 0.0f;
uint32_t KX_AI_UpdateScheduler::s_uUpdateFrameCounter = 0;
uint32_t KX_AI_UpdateScheduler::s_uSenseUpdatesPerFrame = 0;
float KX_AI_UpdateScheduler::s_fAvUpdateTimePerFrame = 0.0f;
float KX_AI_UpdateScheduler::s_fMaxUpdateTimePerFrame = 0.0f;

namespace {
bool ModuleHandlerTest(const Tavik_Vector_3& position, int32_t& hintModule) {
    // A box with both corners at the position makes this a point test.
    return Tavik_Module_System::s_xHandler.DoesBBIntersectLinkedInModule(Tavik_Bounding_Box(position, position),
                                                                       hintModule);
}

// The queue starts out empty even before the first play start.
struct QueueInitialiser {
    QueueInitialiser() { KX_AI_UpdateScheduler::PrePlayInitialise(); }
} s_xQueueInitialiser;
}  // namespace

KX_AI_UpdateScheduler::Hooks KX_AI_UpdateScheduler::s_xHooks = {&ModuleHandlerTest};

KX_AI_UpdateScheduler::KX_AI_UpdateScheduler() : m_uFrameOffset(++s_uUpdateFrameCounter & 15u) {}

bool KX_AI_UpdateScheduler::IsInLinkedInModule(const Tavik_Vector_3& position, int32_t& hintModule) {
    return s_xHooks.pfnIsInLinkedInModule != nullptr && s_xHooks.pfnIsInLinkedInModule(position, hintModule);
}

int32_t KX_AI_UpdateScheduler::GetMyImportance(const KX_AI_System* ai, bool retestModules) {
    const Tavik_Vector_3 position = ai != nullptr ? ai->GetPosition() : Tavik_Vector_3();
    // Between tests the cached answer stands, up to 15 frames old, while the player distance below
    // is measured afresh on each call.
    if (retestModules || (Tavik_Timers::s_uFrameNumber & 15u) == m_uFrameOffset) {
        m_bInLinkedInModule = IsInLinkedInModule(position, m_iHintModule);
    }
    bool near = false;
    for (Tavik_Hashed_List_It<KX_ServerActor_Player> it(KX_ServerActor_Player::s_xList, false); !it.Done();
         it.Next(false)) {
        const Tavik_Vector_3 offset = it.GetCurrent()->GetPosition() - position;
        // Squared lengths avoid a root: a player 40 m away gives 1600 and counts as near, one at
        // exactly 50 m does not.
        if (offset.x * offset.x + offset.y * offset.y + offset.z * offset.z < kNearDistanceSq) {
            near = true;
            break;
        }
    }
    if (m_bInLinkedInModule) {
        return near ? kImportanceNear : kImportanceNormal;
    }
    return near ? kImportanceNormal : kImportanceDormant;
}

bool KX_AI_UpdateScheduler::IsQueued(uint32_t guid) {
    for (uint32_t index = 0; index < s_uGuidsInQueue; ++index) {
        if (s_auSensesUpdateQueue[index] == guid) {
            return true;
        }
    }
    return false;
}

bool KX_AI_UpdateScheduler::Enqueue(uint32_t guid) {
    if (s_uGuidsInQueue >= kQueueSize) {
        return false;
    }
    s_auSensesUpdateQueue[s_uGuidsInQueue++] = guid;
    return true;
}

// While anyone waits, a newcomer is queued even if budget remains, which is what lets the waiting
// NPCs go first. Those already queued are served in the order they ask, not the order they joined.
// An entry stays until RemoveFromQueue or PrePlayInitialise clears it, so one left behind keeps
// holding newcomers back.
bool KX_AI_UpdateScheduler::CanIUpdateSenses(uint32_t guid) {
    const bool withinBudget = s_fTotalFrameUpdateTime < kFrameBudget;
    if (s_uGuidsInQueue == 0) {
        if (withinBudget) {
            return true;
        }
        return !Enqueue(guid);
    }
    if (IsQueued(guid)) {
        return withinBudget;
    }
    return !Enqueue(guid);
}

void KX_AI_UpdateScheduler::BeginSenseUpdate() { s_fAIUpdateStartTime = Tavik_Timers::GetTimeInFrame(); }

void KX_AI_UpdateScheduler::EndSenseUpdate() {
    s_fTotalFrameUpdateTime += Tavik_Timers::GetTimeInFrame() - s_fAIUpdateStartTime;
}

void KX_AI_UpdateScheduler::IHaveUpdatedSenses(uint32_t guid) {
    RemoveFromQueue(guid);
    ++s_uSenseUpdatesPerFrame;
}

void KX_AI_UpdateScheduler::RemoveFromQueue(uint32_t guid) {
    for (uint32_t index = 0; index < s_uGuidsInQueue; ++index) {
        if (s_auSensesUpdateQueue[index] != guid) {
            continue;
        }
        // Closing the gap keeps the live entries in the first s_uGuidsInQueue slots, the only ones
        // IsQueued searches.
        for (uint32_t later = index + 1; later < kQueueSize; ++later) {
            s_auSensesUpdateQueue[later - 1] = s_auSensesUpdateQueue[later];
        }
        s_auSensesUpdateQueue[kQueueSize - 1] = kNoGuid;
        --s_uGuidsInQueue;
        return;
    }
}

bool KX_AI_UpdateScheduler::UpdateTimeExceeded() {
    return Tavik_Timers::GetTimeInFrame() - s_fAIUpdateStartTime > kFrameBudget;
}

void KX_AI_UpdateScheduler::BeginFrame() {
    s_fAIUpdateStartTime = 0.0f;
    s_fTotalFrameUpdateTime = 0.0f;
    s_uSenseUpdatesPerFrame = 0;
}

void KX_AI_UpdateScheduler::EndFrame() {
    // Each frame moves the average by a hundredth of the gap: from 0.002 s, a frame of 0.004 s
    // gives 0.00202 s. The maximum below is the peak of this average, not of a single frame.
    s_fAvUpdateTimePerFrame += 0.01f * (s_fTotalFrameUpdateTime - s_fAvUpdateTimePerFrame);
    if (s_fAvUpdateTimePerFrame > s_fMaxUpdateTimePerFrame) {
        s_fMaxUpdateTimePerFrame = s_fAvUpdateTimePerFrame;
    }
}

void KX_AI_UpdateScheduler::PrePlayInitialise() {
    for (uint32_t& entry : s_auSensesUpdateQueue) {
        entry = kNoGuid;
    }
    s_uGuidsInQueue = 0;
    s_fTotalFrameUpdateTime = 0.0f;
    s_fAIUpdateStartTime = 0.0f;
}

void KX_AI_UpdateScheduler::Shutdown() {}
