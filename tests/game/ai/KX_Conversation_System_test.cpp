// Conversations: lines in turn with their pauses, two slots, a pool of twenty pieces, gone speakers.
#include <gtest/gtest.h>

#include "game/ai/KX_Conversation_System.h"
#include "tests/game/ai/AIWorldSupport.h"
#include "tests/game/ai/ClientTwinSupport.h"

namespace ai_test {
namespace KX_Conversation_System_test_scope {
namespace {

class Conversations : public AIWorld {
protected:
    void SetUp() override {
        AIWorld::SetUp();
        StartTwins();
        KX_Conversation_System::Initialise();
        // Handles of one-off conversations are handed out once a run: nothing gives them back.
        m_iSavedNextHandle = KX_Conversation_System::s_iNextNewHandle;
        Tavik_Timers::s_fLocalScaledTime = 10.0f;
        m_pxFirst = MakeNPC(51);
        m_pxSecond = MakeNPC(52);
    }
    void TearDown() override {
        KX_Conversation_System::Shutdown();
        KX_Conversation_System::s_iNextNewHandle = m_iSavedNextHandle;
        AIWorld::TearDown();
        StopTwins();
    }
    // Advances the clock by the step and runs the system once.
    static void Step(float seconds) {
        Tavik_Timers::s_fLocalScaledTime += seconds;
        KX_Conversation_System::Update();
    }

    KX_ServerActor_NPC* m_pxFirst = nullptr;
    KX_ServerActor_NPC* m_pxSecond = nullptr;
    int32_t m_iSavedNextHandle = 0;
};

TEST_F(Conversations, APauseLineHoldsTheNextSpeakerForOneSecond) {
    // Each handle taken is one below the last, below -1 (no handle) and apart from the positive GUIDs
    // teams use as theirs.
    const int32_t next = KX_Conversation_System::s_iNextNewHandle;
    ASSERT_LE(next, -2);
    const int32_t handle = KX_Conversation_System::TakeNewHandle();
    EXPECT_EQ(handle, next);
    EXPECT_EQ(KX_Conversation_System::TakeNewHandle(), next - 1);
    EXPECT_EQ(KX_Conversation_System::s_iNextNewHandle, next - 2);
    KX_Conversation_System::AddToConversation(handle, 51, 38);
    KX_Conversation_System::AddToConversation(handle, 52, 28);
    EXPECT_EQ(m_pxFirst->GetSpeechCount(), 0u);
    Step(0.5f);
    Step(0.49f);
    EXPECT_EQ(m_pxSecond->GetSpeechCount(), 0u);
    Step(0.02f);
    EXPECT_EQ(m_pxSecond->GetSpeechCount(), 1u);
    EXPECT_EQ(m_pxSecond->GetLastSpeechCategory(), 28u);
    // Without a client half the speaker has nothing left to say: half a second's pause, then the slot is free.
    Step(0.01f);
    EXPECT_EQ(KX_Conversation_System::GetConversation(0).m_iHandle, handle);
    Step(0.51f);
    EXPECT_EQ(KX_Conversation_System::GetConversation(0).m_iHandle, -1);
    EXPECT_EQ(KX_Conversation_System::GetNumPiecesUsed(), 0u);
}

TEST_F(Conversations, TheNextLineWaitsUntilTheSpeakerHasFinished) {
    TwinActor* const twin = MakeTwin(51);
    KX_Conversation_System::AddToConversation(700, 51, 5);
    KX_Conversation_System::AddToConversation(700, 52, 6);
    EXPECT_EQ(m_pxFirst->GetSpeechCount(), 1u);
    twin->SetDialogueHandle(4);
    // A long line: five seconds on, the second speaker still waits.
    for (int frame = 0; frame < 50; ++frame) {
        Step(0.1f);
    }
    EXPECT_EQ(m_pxSecond->GetSpeechCount(), 0u);
    twin->SetDialogueHandle(-1);
    Step(0.1f);
    Step(0.45f);
    EXPECT_EQ(m_pxSecond->GetSpeechCount(), 0u);
    Step(0.1f);
    EXPECT_EQ(m_pxSecond->GetSpeechCount(), 1u);
    EXPECT_EQ(m_pxSecond->GetLastSpeechCategory(), 6u);
}

TEST_F(Conversations, AThirdHandleAndATwentyFirstPieceAreDropped) {
    KX_Conversation_System::AddToConversation(700, 51, 5);
    KX_Conversation_System::AddToConversation(-2, 52, 6);
    KX_Conversation_System::AddToConversation(-3, 52, 7);
    EXPECT_EQ(KX_Conversation_System::GetNumPiecesUsed(), 2u);
    EXPECT_EQ(m_pxSecond->GetSpeechCount(), 1u);
    for (int line = 0; line < 19; ++line) {
        KX_Conversation_System::AddToConversation(700, 51, 5);
    }
    EXPECT_EQ(KX_Conversation_System::GetNumPiecesUsed(), 20u);
    KX_Conversation_System::AddToConversation(-1, 51, 5);
    EXPECT_EQ(KX_Conversation_System::GetNumPiecesUsed(), 20u);

    // Reset frees every piece and slot.
    KX_Conversation_System::Reset();
    EXPECT_EQ(KX_Conversation_System::GetNumPiecesUsed(), 0u);
    EXPECT_EQ(KX_Conversation_System::GetConversation(0).m_iHandle, -1);
    EXPECT_EQ(KX_Conversation_System::GetConversation(1).m_iHandle, -1);
}

TEST_F(Conversations, AGoneSpeakerIsPassedOver) {
    m_pxFirst->SetHealth(0.0f);
    KX_Conversation_System::AddToConversation(700, 51, 5);
    KX_Conversation_System::AddToConversation(700, 999, 6);
    KX_Conversation_System::AddToConversation(700, 52, 7);
    EXPECT_EQ(m_pxFirst->GetSpeechCount(), 0u);
    Step(0.01f);
    Step(0.01f);
    EXPECT_EQ(m_pxSecond->GetSpeechCount(), 1u);
    EXPECT_EQ(m_pxSecond->GetLastSpeechCategory(), 7u);
}

TEST_F(Conversations, NothingHappensBeforeInitialisation) {
    KX_Conversation_System::Shutdown();
    KX_Conversation_System::AddToConversation(700, 51, 5);
    EXPECT_EQ(KX_Conversation_System::GetNumPiecesUsed(), 0u);
    EXPECT_EQ(m_pxFirst->GetSpeechCount(), 0u);
}

}  // namespace
}  // namespace KX_Conversation_System_test_scope
}  // namespace ai_test
