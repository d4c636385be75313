// Conversations: lines in turn with their pauses, two slots, a pool of twenty pieces, gone speakers.
#include <gtest/gtest.h>

#include "game/ai/KX_Conversation_System.h"
#include "tests/game/ai/AIWorldSupport.h"

namespace ai_test {
namespace {

class Conversations : public AIWorld {
protected:
    void SetUp() override {
        AIWorld::SetUp();
        KX_Conversation_System::Initialise();
        Tavik_Timers::s_fLocalScaledTime = 10.0f;
        m_pxFirst = MakeNPC(51);
        m_pxSecond = MakeNPC(52);
    }
    void TearDown() override {
        KX_Conversation_System::Shutdown();
        AIWorld::TearDown();
    }
    // Advances the clock by the step and runs the system once.
    static void Step(float seconds) {
        Tavik_Timers::s_fLocalScaledTime += seconds;
        KX_Conversation_System::Update();
    }

    KX_ServerActor_NPC* m_pxFirst = nullptr;
    KX_ServerActor_NPC* m_pxSecond = nullptr;
};

TEST_F(Conversations, APauseLineHoldsTheNextSpeakerForOneSecond) {
    const int32_t handle = KX_Conversation_System::TakeNewHandle();
    EXPECT_EQ(handle, -2);
    EXPECT_EQ(KX_Conversation_System::TakeNewHandle(), -3);
    KX_Conversation_System::AddToConversation(handle, 51, 38);
    KX_Conversation_System::AddToConversation(handle, 52, 28);
    EXPECT_EQ(m_pxFirst->GetSpeechCount(), 0u);
    Step(0.5f);
    Step(0.49f);
    EXPECT_EQ(m_pxSecond->GetSpeechCount(), 0u);
    Step(0.02f);
    EXPECT_EQ(m_pxSecond->GetSpeechCount(), 1u);
    EXPECT_EQ(m_pxSecond->GetLastSpeechCategory(), 28u);
    // The line is over at once, then half a second's pause, then the slot is free.
    Step(0.01f);
    EXPECT_EQ(KX_Conversation_System::GetConversation(0).m_iHandle, handle);
    Step(0.51f);
    EXPECT_EQ(KX_Conversation_System::GetConversation(0).m_iHandle, -1);
    EXPECT_EQ(KX_Conversation_System::GetNumPiecesUsed(), 0u);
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
}  // namespace ai_test
