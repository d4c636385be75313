/*
 * Checks how an NPC's AI system fills, replaces, queries and empties its three behaviour slots and
 * three action slots. The fixture makes one NPC and clears the shared log; recording behaviours
 * then note when they are built, destroyed, restarted or sent a message. A query for any slot
 * answers for the first one holding the id, while a named slot answers for itself alone. Deleting
 * by id is looser: if the named slot does not hold the id the others are searched, and one
 * behaviour goes but every matching action.
 */
#include <gtest/gtest.h>

#include "tests/game/ai/AIWorldSupport.h"

namespace {
namespace KX_AI_Slots_test_scope {

using ai_test::AIWorld;
using ai_test::Log;
using ai_test::RecordingBehaviour;

class AISlots : public AIWorld {
protected:
    void SetUp() override {
        AIWorld::SetUp();
        m_pxAI = MakeNPC(5201)->GetAISystem();
        // Tests compare the whole log, so entries left from making the world and the NPC must not
        // remain.
        Log().clear();
    }
    KX_AI_System* m_pxAI = nullptr;
};

TEST_F(AISlots, TheSameIdInTheSameSlotRestartsWithoutRebuilding) {
    // Only the addresses of these two matter, to tell which call's parameter the behaviour holds.
    int first = 1;
    int second = 2;
    m_pxAI->CreateBehaviour(KX_AI_BEHAVIOUR_SHARED_GUARD_AREA, KX_AI_SLOT_1, &first);
    KX_AI_Behaviour* const built = m_pxAI->GetBehaviour(1);
    m_pxAI->CreateBehaviour(KX_AI_BEHAVIOUR_SHARED_GUARD_AREA, KX_AI_SLOT_1, &second);
    EXPECT_EQ(m_pxAI->GetBehaviour(1), built);
    // Building does not count as a restart: the first call leaves 0 and the second makes it 1.
    EXPECT_EQ(static_cast<RecordingBehaviour*>(built)->m_iRestarts, 1);
    EXPECT_EQ(static_cast<RecordingBehaviour*>(built)->m_pParameter, &second);
    EXPECT_EQ(Log(), (std::vector<std::string>{"A built"}));
    // Another id in that slot replaces it.
    m_pxAI->CreateBehaviour(KX_AI_BEHAVIOUR_SHARED_GUARD_PATROL, KX_AI_SLOT_1, nullptr);
    // The old behaviour is destroyed before its successor is built, so the two do not overlap.
    EXPECT_EQ(Log(), (std::vector<std::string>{"A built", "A destroyed", "B built"}));
}

TEST_F(AISlots, UnknownIdsAndSlotsLeaveTheSlotEmpty) {
    m_pxAI->CreateBehaviour(KX_AI_BEHAVIOUR_SHARED_GUARD_AREA, KX_AI_SLOT_0, nullptr);
    // An id with no class registered empties the slot, as an unknown id does.
    m_pxAI->CreateBehaviour(KX_AI_BEHAVIOUR_IM_DEFEND, KX_AI_SLOT_0, nullptr);
    EXPECT_EQ(m_pxAI->GetBehaviour(0), nullptr);
    m_pxAI->CreateBehaviour(static_cast<KX_AI_BEHAVIOUR_ID>(3), KX_AI_SLOT_0, nullptr);
    m_pxAI->CreateBehaviour(static_cast<KX_AI_BEHAVIOUR_ID>(46), KX_AI_SLOT_1, nullptr);
    // The any-slot value serves for searching and is no place to build in, so nothing is created.
    m_pxAI->CreateBehaviour(KX_AI_BEHAVIOUR_SHARED_GUARD_AREA, KX_AI_SLOT_ANY, nullptr);
    m_pxAI->CreateAction(static_cast<KX_AI_ACTION_ID>(12), KX_AI_SLOT_0, nullptr);
    for (int slot = 0; slot < 3; ++slot) {
        EXPECT_EQ(m_pxAI->GetBehaviour(slot), nullptr) << slot;
        EXPECT_EQ(m_pxAI->GetAction(slot), nullptr) << slot;
    }
    // Both flags start opposite to the expected answer, so the call has to write them. An id in no
    // slot counts as finished.
    bool in = true;
    bool finished = false;
    m_pxAI->InBehaviour(in, finished, KX_AI_BEHAVIOUR_IM_DEFEND, KX_AI_SLOT_ANY);
    EXPECT_FALSE(in);
    EXPECT_TRUE(finished);
}

TEST_F(AISlots, InBehaviourReportsTheFirstSlotHoldingTheId) {
    m_pxAI->CreateBehaviour(KX_AI_BEHAVIOUR_SHARED_GUARD_AREA, KX_AI_SLOT_1, nullptr);
    m_pxAI->CreateBehaviour(KX_AI_BEHAVIOUR_SHARED_GUARD_AREA, KX_AI_SLOT_2, nullptr);
    // Only slot 1 is finished, so the finished flag shows which of the two slots answered.
    static_cast<RecordingBehaviour*>(m_pxAI->GetBehaviour(1))->SetFinished();
    bool in = false;
    bool finished = false;
    m_pxAI->InBehaviour(in, finished, KX_AI_BEHAVIOUR_SHARED_GUARD_AREA, KX_AI_SLOT_ANY);
    EXPECT_TRUE(in);
    EXPECT_TRUE(finished);
    m_pxAI->InBehaviour(in, finished, KX_AI_BEHAVIOUR_SHARED_GUARD_AREA, KX_AI_SLOT_2);
    EXPECT_TRUE(in);
    EXPECT_FALSE(finished);
    m_pxAI->InBehaviour(in, finished, KX_AI_BEHAVIOUR_SHARED_GUARD_AREA, KX_AI_SLOT_0);
    EXPECT_FALSE(in);
    EXPECT_TRUE(finished);
}

TEST_F(AISlots, DeleteBehaviourGivenAnotherSlotFindsTheIdElsewhere) {
    m_pxAI->CreateBehaviour(KX_AI_BEHAVIOUR_SHARED_GUARD_PATROL, KX_AI_SLOT_0, nullptr);
    m_pxAI->CreateBehaviour(KX_AI_BEHAVIOUR_SHARED_GUARD_AREA, KX_AI_SLOT_2, nullptr);
    // Slot 0 holds another id and is left alone; the search goes on and empties slot 2.
    m_pxAI->DeleteBehaviour(KX_AI_BEHAVIOUR_SHARED_GUARD_AREA, KX_AI_SLOT_0);
    EXPECT_NE(m_pxAI->GetBehaviour(0), nullptr);
    EXPECT_EQ(m_pxAI->GetBehaviour(2), nullptr);
}

TEST_F(AISlots, DeleteBehaviourRemovesOnlyTheFirstSlotHoldingTheId) {
    m_pxAI->CreateBehaviour(KX_AI_BEHAVIOUR_SHARED_GUARD_AREA, KX_AI_SLOT_1, nullptr);
    m_pxAI->CreateBehaviour(KX_AI_BEHAVIOUR_SHARED_GUARD_AREA, KX_AI_SLOT_2, nullptr);
    m_pxAI->DeleteBehaviour(KX_AI_BEHAVIOUR_SHARED_GUARD_AREA, KX_AI_SLOT_ANY);
    EXPECT_EQ(m_pxAI->GetBehaviour(1), nullptr);
    EXPECT_NE(m_pxAI->GetBehaviour(2), nullptr);
}

TEST_F(AISlots, DeleteActionGivenAnotherSlotEmptiesEverySlotHoldingTheId) {
    m_pxAI->CreateAction(KX_AI_ACTION_STAND_GUARD, KX_AI_SLOT_0, nullptr);
    m_pxAI->CreateAction(KX_AI_ACTION_LOOK_AROUND, KX_AI_SLOT_1, nullptr);
    m_pxAI->CreateAction(KX_AI_ACTION_STAND_GUARD, KX_AI_SLOT_2, nullptr);
    // Slot 1 holds a different id and stays, while slots 0 and 2 are both emptied by this one
    // call.
    m_pxAI->DeleteAction(KX_AI_ACTION_STAND_GUARD, KX_AI_SLOT_1);
    EXPECT_EQ(m_pxAI->GetAction(0), nullptr);
    EXPECT_NE(m_pxAI->GetAction(1), nullptr);
    EXPECT_EQ(m_pxAI->GetAction(2), nullptr);
    // By slot alone: 3 names no slot.
    m_pxAI->DeleteAction(KX_AI_SLOT_ANY);
    EXPECT_NE(m_pxAI->GetAction(1), nullptr);
    m_pxAI->DeleteAction(KX_AI_SLOT_1);
    EXPECT_EQ(m_pxAI->GetAction(1), nullptr);
}

TEST_F(AISlots, InActionReportsFailureToo) {
    // Failed from its constructor on, so the query can be tested without running the action.
    class FailingAction : public ai_test::RecordingAction {
    public:
        FailingAction(KX_AI_System* owner, void*) : RecordingAction(owner, KX_AI_ACTION_GET_TO_POINT, "F") {
            m_bFailed = true;
        }
    };
    KX_AI_Placement_New_Support::RegisterAction<FailingAction>(KX_AI_ACTION_GET_TO_POINT, "F");
    KX_AI_System* const ai = MakeNPC(5202)->GetAISystem();
    ai->CreateAction(KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_2, nullptr);
    bool in = false;
    bool finished = true;
    bool failed = false;
    // Finished and failed are separate answers: a failed action is still in its slot and not
    // finished.
    ai->InAction(in, finished, failed, KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_ANY);
    EXPECT_TRUE(in);
    EXPECT_FALSE(finished);
    EXPECT_TRUE(failed);
    // The instance of the local class is deleted before its registration is taken back, so it does
    // not outlive its entry.
    ai->DeleteAllActions();
    KX_AI_Placement_New_Support::UnregisterAction(KX_AI_ACTION_GET_TO_POINT);
}

TEST_F(AISlots, TeamMessagesGoToTheGoalAndEveryBehaviour) {
    PushGoal(*m_pxAI, "goal");
    m_pxAI->CreateBehaviour(KX_AI_BEHAVIOUR_SHARED_GUARD_AREA, KX_AI_SLOT_0, nullptr);
    m_pxAI->CreateBehaviour(KX_AI_BEHAVIOUR_SHARED_GUARD_PATROL, KX_AI_SLOT_2, nullptr);
    KX_AI_TM_BehaviourPollRequest poll;
    // False does not mean undelivered: both behaviours have counted the message, and the empty
    // slot 1 between them is passed over.
    EXPECT_FALSE(m_pxAI->HandleMessage(&poll));
    EXPECT_EQ(static_cast<RecordingBehaviour*>(m_pxAI->GetBehaviour(0))->m_iMessages, 1);
    EXPECT_EQ(static_cast<RecordingBehaviour*>(m_pxAI->GetBehaviour(2))->m_iMessages, 1);
}

}  // namespace KX_AI_Slots_test_scope
}  // namespace
