// The HUD state other objects set: messages kept as copies and bounded, table hints only, hit directions
// bounded, element masks by index, and Reset back to a fresh display.
#include "game/hud/KX_HUD.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Tavik_Timers.h"
#include "game/core/KX_Game_Core.h"
#include "game/core/KX_Settings.h"

namespace {
namespace KX_HUD_test_scope {

// Each test builds its own KX_HUD, drives it through its setters and reads the result back through
// its getters, so no state passes between tests in the HUD itself. Text turns a null-terminated
// buffer into a string, because comparing the raw arrays would compare addresses, not characters.
// The list tests go past the limits to show which entries survive. Only the Reset test needs the
// fixture, since it runs Update and the hints, which read global level and timer state.
std::u16string Text(const char16_t* text) { return text; }

// The level, status and game type the hints read, as a story level 0 in play.
class HUDFixture : public ::testing::Test {
protected:
    // These are statics shared by the whole test program, so they are set before each test instead
    // of being inherited from an earlier one.
    void SetUp() override {
        KX_Settings::s_uLevel = 0;
        KX_Settings::s_eGameType = 0;
        KX_Game_Core::s_eLevelStatus = KX_Game_Core::kLevelPlaying;
        Tavik_Timers::s_fFrameTime = 1.0f / 60.0f;
        Tavik_Timers::s_fGameTime = 1.0f / 60.0f;
        Tavik_Timers::s_fGameTimeScale = 1.0f;
    }
    void TearDown() override { Tavik_Timers::s_fGameTimeScale = 1.0f; }
};

TEST(HUDMessages, KeepsCopiesSoTheCallersBufferMayChange) {
    KX_HUD hud;
    char16_t line[] = u"first";
    char16_t prefix[] = u"Zoru: \"";
    hud.AddMessage(line, prefix, u"\"", 0x778BD9FFu);
    // Had the HUD stored the pointers, the checks below would see "Xirst" and "Xoru".
    line[0] = u'X';
    prefix[0] = u'X';

    const KX_HUD::Message* message = hud.GetMessage(0);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(Text(message->m_awszText), u"first");
    EXPECT_EQ(Text(message->m_awszPrefix), u"Zoru: \"");
    EXPECT_EQ(Text(message->m_awszSuffix), u"\"");
    EXPECT_EQ(message->m_uColour, 0x778BD9FFu);
}

TEST(HUDMessages, LongTextsAreCutAndTerminated) {
    KX_HUD hud;
    const std::u16string longText(KX_HUD::kMaxMessageLength * 2, u'a');
    const std::u16string longPrefix(KX_HUD::kMaxAffixLength * 2, u'p');
    hud.AddMessage(longText.c_str(), longPrefix.c_str(), nullptr, 0);

    const KX_HUD::Message* message = hud.GetMessage(0);
    ASSERT_NE(message, nullptr);
    // The limit counts the terminator, so a buffer of kMaxMessageLength holds one character less.
    // The null suffix passed above reads back as an empty string.
    EXPECT_EQ(Text(message->m_awszText), longText.substr(0, KX_HUD::kMaxMessageLength - 1));
    EXPECT_EQ(Text(message->m_awszPrefix), longPrefix.substr(0, KX_HUD::kMaxAffixLength - 1));
    EXPECT_EQ(Text(message->m_awszSuffix), u"");
}

TEST(HUDMessages, NullTextAddsNothingAndAFullListDropsTheOldest) {
    KX_HUD hud;
    hud.AddMessage(nullptr, u"p", u"s", 0);
    EXPECT_EQ(hud.GetNumMessages(), 0u);

    const char16_t* const texts[] = {u"0", u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9"};
    for (const char16_t* text : texts) {
        hud.AddMessage(text, nullptr, nullptr, 0);
    }
    ASSERT_EQ(hud.GetNumMessages(), KX_HUD::kMaxMessages);
    // Ten texts go in and "0" and "1" drop out, so index 0 is the oldest one left and the last
    // index the newest. This ties the test to a limit of eight.
    EXPECT_EQ(Text(hud.GetMessage(0)->m_awszText), u"2");
    EXPECT_EQ(Text(hud.GetMessage(KX_HUD::kMaxMessages - 1)->m_awszText), u"9");
    EXPECT_EQ(hud.GetMessage(KX_HUD::kMaxMessages), nullptr);
}

TEST(HUDState, HitDirectionsKeepTheLatestAndMasksTakeTwoIndices) {
    KX_HUD hud;
    for (uint32_t hit = 0; hit < KX_HUD::kMaxHitDirections + 2; ++hit) {
        hud.AddHitDirection(Tavik_Vector_3(static_cast<float>(hit), 0.0f, 0.0f));
    }
    ASSERT_EQ(hud.GetNumHitDirections(), KX_HUD::kMaxHitDirections);
    // Each hit carries its number in x. Two more than the limit push out hits 0 and 1, leaving hit
    // 2 at the front.
    EXPECT_EQ(hud.GetHitDirection(0)->x, 2.0f);
    EXPECT_EQ(hud.GetHitDirection(KX_HUD::kMaxHitDirections), nullptr);

    hud.SetElementMask(1, 0x5u);
    hud.SetElementMask(2, 0x7u);
    EXPECT_EQ(hud.GetElementMask(0), KX_HUD::kAllElementsVisible);
    EXPECT_EQ(hud.GetElementMask(1), 0x5u) << "mask 1 is the flash mask";
    // Index 2 lies past the two masks, so the 0x7 written there is not kept and the read gives 0.
    EXPECT_EQ(hud.GetElementMask(2), 0u);
}

TEST_F(HUDFixture, ResetClearsEverythingOthersSet) {
    KX_HUD hud;
    hud.AddMessage(u"text", nullptr, nullptr, 0);
    hud.Update();
    hud.ShowHintMessage(5);
    // Checked before the reset, so that the false afterwards shows a hint being cleared and not
    // one that never appeared.
    ASSERT_TRUE(hud.IsHintShown(5));
    hud.ShowAimHelper(true, KX_HUD_AimArc::TYPE_MICRO_MINE);
    hud.AddHitDirection(Tavik_Vector_3(1.0f, 0.0f, 0.0f));
    hud.StartHealthBarFlash();
    hud.SetTimerProgressDisplay(3.0f, 2.0f, true);
    hud.SetElementMask(0, 0);
    hud.OpenBiochipMenu();

    hud.Reset();

    EXPECT_EQ(hud.GetNumMessages(), 0u);
    EXPECT_FALSE(hud.IsHintShown(5));
    EXPECT_FALSE(hud.HasSeenHint(5));
    EXPECT_TRUE(hud.IsJustReset());
    EXPECT_FALSE(hud.IsAimHelperShown());
    EXPECT_EQ(hud.GetNumHitDirections(), 0u);
    EXPECT_EQ(hud.GetHealthBarFlashes(), 0u);
    EXPECT_FALSE(hud.IsTimerShown());
    EXPECT_EQ(hud.GetElementMask(0), KX_HUD::kAllElementsVisible);
    EXPECT_FALSE(hud.IsBiochipMenuActive());
}

}  // namespace KX_HUD_test_scope
}  // namespace
