/*
 * Checks how sense updates are rationed between AIs within a frame's time budget, and how
 * important an AI is rated. An AI asks for permission, does its update and then reports that it is
 * done; one that is refused waits in a static queue which carries over to the next frame. Because
 * queue, budget and counters are shared statics, the fixture resets them around each test.
 * Importance belongs to a single entry, which remembers its last module answer and tests it again
 * on its own frame out of sixteen or when told to.
 */
#include "game/ai/KX_AI_UpdateScheduler.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Tavik_ProjectHooks.h"
#include "engine/core/Tavik_Timers.h"
#include "game/player/KX_ServerActor_Player.h"
#include "tests/engine/entity/Tavik_EntityTestSupport.h"

namespace {
namespace KX_AI_UpdateScheduler_test_scope {

using Scheduler = KX_AI_UpdateScheduler;

// Copies just the occupied front of the fixed array, so a comparison checks both the order and the
// count.
std::vector<uint32_t> Queue() {
    return std::vector<uint32_t>(Scheduler::s_auSensesUpdateQueue,
                                 Scheduler::s_auSensesUpdateQueue + Scheduler::s_uGuidsInQueue);
}

class SenseQueue : public ::testing::Test {
protected:
    void SetUp() override {
        // The timers come first because the scheduler measures its budget with them.
        Tavik_Timers::Initialise();
        Scheduler::PrePlayInitialise();
        Scheduler::BeginFrame();
    }
    void TearDown() override { Scheduler::PrePlayInitialise(); }
    // Writes the total directly, so no real time has to pass. A total equal to the budget already
    // counts as spent.
    static void SpendBudget() { Scheduler::s_fTotalFrameUpdateTime = Scheduler::kFrameBudget; }
};

TEST_F(SenseQueue, ASpentBudgetQueuesTheFirstAskerAndServesItFirstNextFrame) {
    SpendBudget();
    EXPECT_FALSE(Scheduler::CanIUpdateSenses(10));
    EXPECT_EQ(Queue(), (std::vector<uint32_t>{10}));
    // Asking again while waiting does not queue twice.
    EXPECT_FALSE(Scheduler::CanIUpdateSenses(10));
    EXPECT_EQ(Queue(), (std::vector<uint32_t>{10}));

    // A new frame clears the time spent but keeps the queue, which is how a refused AI gets its
    // turn.
    Scheduler::BeginFrame();
    EXPECT_TRUE(Scheduler::CanIUpdateSenses(10));
    // With someone waiting, a newcomer waits behind it even within the budget.
    EXPECT_FALSE(Scheduler::CanIUpdateSenses(11));
    EXPECT_EQ(Queue(), (std::vector<uint32_t>{10, 11}));
    // Permission alone does not take 10 off the queue; this report does, and it also counts the
    // update. Without it 11 would stay behind 10.
    Scheduler::IHaveUpdatedSenses(10);
    EXPECT_EQ(Queue(), (std::vector<uint32_t>{11}));
    EXPECT_EQ(Scheduler::s_uSenseUpdatesPerFrame, 1u);
}

TEST_F(SenseQueue, AnEmptyQueueWithinTheBudgetAllowsAtOnce) {
    EXPECT_TRUE(Scheduler::CanIUpdateSenses(10));
    EXPECT_TRUE(Queue().empty());
}

TEST_F(SenseQueue, WithTheQueueFullTheNextAskerIsAllowedUnqueued) {
    SpendBudget();
    for (uint32_t guid = 100; guid < 100 + Scheduler::kQueueSize; ++guid) {
        ASSERT_FALSE(Scheduler::CanIUpdateSenses(guid));
    }
    // Refusing an AI that cannot be queued could leave it waiting without a place, so it is let
    // through although the budget is spent. The last slot still holds the last guid that fitted.
    EXPECT_TRUE(Scheduler::CanIUpdateSenses(5000));
    EXPECT_EQ(Scheduler::s_uGuidsInQueue, Scheduler::kQueueSize);
    EXPECT_EQ(Scheduler::s_auSensesUpdateQueue[Scheduler::kQueueSize - 1], 100 + Scheduler::kQueueSize - 1);
}

TEST_F(SenseQueue, RemovingFromTheMiddleKeepsTheOrderAndEndsWithNone) {
    SpendBudget();
    for (uint32_t guid : {1u, 2u, 3u, 4u}) {
        Scheduler::CanIUpdateSenses(guid);
    }
    // The later guids move up one place and the freed slot is set to 999, the mark of an empty
    // slot. Removing a guid that is not queued changes nothing.
    Scheduler::RemoveFromQueue(2);
    EXPECT_EQ(Queue(), (std::vector<uint32_t>{1, 3, 4}));
    EXPECT_EQ(Scheduler::s_auSensesUpdateQueue[3], 999u);
    EXPECT_EQ(Scheduler::s_auSensesUpdateQueue[Scheduler::kQueueSize - 1], 999u);
    Scheduler::RemoveFromQueue(77);
    EXPECT_EQ(Queue(), (std::vector<uint32_t>{1, 3, 4}));
}

TEST_F(SenseQueue, TheBudgetIsMeasuredInTheFrame) {
    Scheduler::BeginSenseUpdate();
    EXPECT_FALSE(Scheduler::UpdateTimeExceeded());
    // Moving the start back by 7.6 ms has the effect of that much work, just over the 7.5 ms
    // budget. Real time goes on running, so the total below is compared with at least and not with
    // equal.
    Scheduler::s_fAIUpdateStartTime -= 0.0076f;
    EXPECT_TRUE(Scheduler::UpdateTimeExceeded());
    Scheduler::EndSenseUpdate();
    EXPECT_GE(Scheduler::s_fTotalFrameUpdateTime, 0.0076f);
    Scheduler::EndFrame();
    EXPECT_GT(Scheduler::s_fAvUpdateTimePerFrame, 0.0f);
    // After a single frame the average and the maximum have the same one value to go by.
    EXPECT_EQ(Scheduler::s_fMaxUpdateTimePerFrame, Scheduler::s_fAvUpdateTimePerFrame);
}

TEST(SchedulerEntry, ACounterOf15GivesOffset0) {
    const uint32_t saved = Scheduler::s_uUpdateFrameCounter;
    // Offsets are handed out at construction and wrap at 16: the counter is stepped before it is
    // used, so 15 gives 0 and the next entry gets 1.
    Scheduler::s_uUpdateFrameCounter = 15;
    Scheduler first;
    Scheduler second;
    EXPECT_EQ(first.GetFrameOffset(), 0u);
    EXPECT_EQ(second.GetFrameOffset(), 1u);
    Scheduler::s_uUpdateFrameCounter = saved;
}

// ---- Importance ---------------------------------------------------------------------------------------

struct ModuleAnswer {
    // The hook is a plain function pointer and cannot carry state, so its answer and its call
    // count live in this one shared object.
    static ModuleAnswer& Get() {
        static ModuleAnswer answer;
        return answer;
    }
    bool m_bInModule = false;
    int m_iCalls = 0;
};

bool AnswerModule(const Tavik_Vector_3&, int32_t&) {
    ++ModuleAnswer::Get().m_iCalls;
    return ModuleAnswer::Get().m_bInModule;
}

class Importance : public entity_test::EntityWorld {
protected:
    void SetUp() override {
        EntityWorld::SetUp();
        // The shared answer outlives a test, so it goes back to "not in a module, no calls" before
        // the hook is installed.
        ModuleAnswer::Get() = ModuleAnswer();
        m_xHooks->pfnIsInLinkedInModule = &AnswerModule;
        m_uSavedFrame = Tavik_Timers::s_uFrameNumber;
    }
    void TearDown() override {
        Tavik_Timers::s_uFrameNumber = m_uSavedFrame;
        EntityWorld::TearDown();
    }
    Tavik_ProjectHooksOverride<Scheduler::Hooks> m_xHooks{Scheduler::s_xHooks};
    uint32_t m_uSavedFrame = 0;
};

TEST_F(Importance, ModuleAndPlayerDistanceTable) {
    struct Row {
        const char* name;
        bool inModule;
        float playerDistance;
        int32_t importance;
    };
    // Lower means more important. Being outside a module adds one and having no player nearer than
    // 50 m adds one; exactly 50 m already counts as far.
    const Row rows[] = {
        {"in a module, player at 49.9 m", true, 49.9f, 0},
        {"in a module, player at 50 m", true, 50.0f, 1},
        {"outside, player at 49.9 m", false, 49.9f, 1},
        {"outside, player at 50 m", false, 50.0f, 2},
    };
    for (const Row& row : rows) {
        KX_ServerActor_Player* const player =
            KX_ServerActor_Player::Create(1000, Tavik_Vector_3(row.playerDistance, 0.0f, 0.0f), Tavik_Matrix_3x3(), false);
        ASSERT_NE(player, nullptr);
        ModuleAnswer::Get().m_bInModule = row.inModule;
        Scheduler entry;
        // Passing true forces the module test, so the row does not depend on the current frame
        // number.
        EXPECT_EQ(entry.GetMyImportance(nullptr, true), row.importance) << row.name;
        // Each row creates a player with the same guid, and one left over from an earlier row
        // could still be the nearest.
        delete player;
    }
}

TEST_F(Importance, TheModuleIsRetestedOnlyOnItsFrameOrWhenAsked) {
    Scheduler entry;
    // Picks a frame whose low four bits miss the entry's offset. With offset 3 this is 36, and 36
    // & 15 = 4.
    Tavik_Timers::s_uFrameNumber = 32 + ((entry.GetFrameOffset() + 1) & 15u);
    ModuleAnswer::Get().m_bInModule = true;
    // There is no player in this test, so the rating is 1 inside a module and 2 outside. The hook
    // would now say inside, but it is not called and the remembered answer stands.
    EXPECT_EQ(entry.GetMyImportance(nullptr, false), 2);
    EXPECT_EQ(ModuleAnswer::Get().m_iCalls, 0);
    EXPECT_EQ(entry.GetMyImportance(nullptr, true), 1);
    EXPECT_EQ(ModuleAnswer::Get().m_iCalls, 1);
    ModuleAnswer::Get().m_bInModule = false;
    EXPECT_EQ(entry.GetMyImportance(nullptr, false), 1);
    // Now the low four bits match: with offset 3 the frame is 51, and 51 & 15 = 3. The entry asks
    // again by itself and drops the stale answer.
    Tavik_Timers::s_uFrameNumber = 48 + entry.GetFrameOffset();
    EXPECT_EQ(entry.GetMyImportance(nullptr, false), 2);
    EXPECT_EQ(ModuleAnswer::Get().m_iCalls, 2);
}

}  // namespace KX_AI_UpdateScheduler_test_scope
}  // namespace
