// The HUD's message boxes: opening and closing around their messages' time, repeats extending a message,
// a full general box dropping new messages, and the hint box replacing its one message.
#include "game/hud/KX_HUD_MessageBox.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Tavik_Timers.h"

namespace {
namespace KX_HUD_MessageBox_test_scope {

// At 0.02 s a frame, the tenth of a second the box takes to open or close lasts five updates. The
// frame counts in the tests follow from this value.
constexpr float kFrame = 0.02f;

class HUDMessageBox : public ::testing::Test {
protected:
    // Update takes no time argument and goes by this global, so it is set before each test.
    void SetUp() override { Tavik_Timers::s_fFrameTime = kFrame; }
    static void Frames(KX_HUD_MessageBox& box, int count) {
        for (int frame = 0; frame < count; ++frame) {
            box.Update();
        }
    }
    KX_HUD_MessageBox m_xBox{0, 425.0f, Tavik_Vector_2(0.0f, 0.0f), nullptr, 0x30000};
    KX_HUD_HintMessageBox m_xHintBox{0, 425.0f, Tavik_Vector_2(0.0f, 0.0f), nullptr, 0x30000};
};

TEST_F(HUDMessageBox, ARefreshedHintKeepsTheBoxOpenThenItClosesOverATenthOfASecond) {
    // Each pass renews the hint's 0.1 s, so it does not run out although the 50 frames last a
    // whole second.
    for (int frame = 0; frame < 50; ++frame) {
        m_xHintBox.AddMessage(u"hint", 0.1f, false);
        m_xHintBox.Update();
    }
    EXPECT_EQ(m_xHintBox.GetState(), KX_HUD_MessageBox::STATE_OPEN);
    // Unrefreshed: the message runs out after 0.1 s open, then 0.1 s of closing.
    Frames(m_xHintBox, 3);
    // The checks stand on either side of each change, leaving a frame or so for rounding: open
    // after 3 frames, closing by 5, still closing at 8, closed by 11.
    EXPECT_EQ(m_xHintBox.GetState(), KX_HUD_MessageBox::STATE_OPEN);
    Frames(m_xHintBox, 2);
    EXPECT_EQ(m_xHintBox.GetState(), KX_HUD_MessageBox::STATE_CLOSING);
    Frames(m_xHintBox, 3);
    EXPECT_EQ(m_xHintBox.GetState(), KX_HUD_MessageBox::STATE_CLOSING);
    Frames(m_xHintBox, 3);
    EXPECT_EQ(m_xHintBox.GetState(), KX_HUD_MessageBox::STATE_CLOSED);
    EXPECT_FALSE(m_xHintBox.HasAnyMessage());
}

TEST_F(HUDMessageBox, OpensOverATenthOfASecondAndMessagesCountOnlyWhileOpen) {
    m_xBox.AddMessage(u"one", 1.0f, false);
    Frames(m_xBox, 1);
    EXPECT_EQ(m_xBox.GetState(), KX_HUD_MessageBox::STATE_OPENING);
    Frames(m_xBox, 5);
    EXPECT_EQ(m_xBox.GetState(), KX_HUD_MessageBox::STATE_OPEN);
    // Six updates, 0.12 s in all, have run by now and none was charged to the message.
    EXPECT_NEAR(m_xBox.GetMessageTimer(0), 1.0f, 1e-5f) << "the time runs only once the box is open";
}

TEST_F(HUDMessageBox, TheSameTextTwiceKeepsOneCopyWithTheLongerTime) {
    m_xBox.AddMessage(u"same", 1.0f, false);
    // With false, a repeated text takes no second record: its time rises from 1.0 to 3.0 and slot
    // 1 still reads as an empty string.
    m_xBox.AddMessage(u"same", 3.0f, false);
    EXPECT_EQ(std::u16string(m_xBox.GetMessage(0)), u"same");
    EXPECT_EQ(std::u16string(m_xBox.GetMessage(1)), u"");
    EXPECT_EQ(m_xBox.GetMessageTimer(0), 3.0f);
    m_xBox.AddMessage(u"same", 2.0f, true);
    EXPECT_EQ(std::u16string(m_xBox.GetMessage(1)), u"same") << "duplicates allowed: a second copy";
    m_xBox.AddMessage(nullptr, 2.0f, false);
    EXPECT_EQ(std::u16string(m_xBox.GetMessage(2)), u"");
}

TEST_F(HUDMessageBox, ANinthMessageIsDroppedButTheHintBoxReplacesItsOne) {
    const std::u16string texts[] = {u"0", u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8"};
    for (const std::u16string& text : texts) {
        m_xBox.AddMessage(text.c_str(), 1.0f, false);
    }
    // Slots fill in order of arrival. The array needs more texts than kNumRecords, or nothing
    // would be dropped.
    for (uint32_t slot = 0; slot < KX_HUD_MessageBox::kNumRecords; ++slot) {
        EXPECT_EQ(std::u16string(m_xBox.GetMessage(slot)), texts[slot]);
    }
    m_xHintBox.AddMessage(u"first", 1.0f, false);
    m_xHintBox.AddMessage(u"second", 1.0f, false);
    EXPECT_EQ(std::u16string(m_xHintBox.GetMessage(0)), u"second");
    EXPECT_EQ(std::u16string(m_xHintBox.GetMessage(1)), u"");
}

TEST_F(HUDMessageBox, LongTextsAreCutToTheRecord) {
    // The text must be longer than the record to be cut; the one character less in the expected
    // size leaves room for the terminator.
    const std::u16string text(400, u'x');
    m_xBox.AddMessage(text.c_str(), 1.0f, false);
    EXPECT_EQ(std::u16string(m_xBox.GetMessage(0)).size(), KX_HUD_MessageBox::kTextLength - 1);
}

}  // namespace KX_HUD_MessageBox_test_scope
}  // namespace
