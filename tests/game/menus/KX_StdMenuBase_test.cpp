// The common page: option records start zeroed, the accept / reject / confirm protocol decides between
// going straight back, accepting or rejecting first, and asking on the confirm page, and a footer fitted
// into a room keeps a readable size.
#include "game/menus/KX_StdMenuBase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <set>
#include <string>

#include "engine/text/Tavik_LocalisedText.h"
#include "game/menus/KX_ConfirmMenu.h"
#include "game/menus/KX_MenuElement_Frame.h"
#include "game/menus/KX_MenuOption.h"
#include "tests/engine/text/TextTestSupport.h"
#include "tests/game/menus/StdMenuTestSupport.h"

namespace {
namespace KX_StdMenuBase_test_scope {

using stdmenu_test::FixedWidthMenu;
using stdmenu_test::MakeOptions;
using stdmenu_test::StdMenuTest;

TEST(KX_MenuOption, DefaultConstructionZeroesEveryFieldIncludingTheMaximum) {
    alignas(KX_MenuOption) unsigned char storage[sizeof(KX_MenuOption)];
    std::memset(storage, 0xAB, sizeof(storage));
    auto* const option = new (storage) KX_MenuOption();
    EXPECT_EQ(option->m_xAction.m_uType, 0u);
    EXPECT_EQ(option->m_xAction.m_pxTarget, nullptr);
    EXPECT_EQ(option->m_xAction.m_pxNext, nullptr);
    EXPECT_EQ(option->m_pwszText, nullptr);
    EXPECT_EQ(option->m_pwszValueText, nullptr);
    EXPECT_EQ(option->m_iStringId, 0);
    EXPECT_EQ(option->m_uKind, 0u);
    EXPECT_EQ(option->m_pValue, nullptr);
    EXPECT_EQ(option->m_uMaximum, 0u);
    EXPECT_EQ(option->m_uFlags, 0u);
    EXPECT_FALSE(option->IsSelectable());
    option->~KX_MenuOption();
}

// A plain page A with a settings page B over it (gone to with type 3, so A is B's way back), and the
// confirm page registered under its id.
class StdMenuBaseFinishedTest : public StdMenuTest {
protected:
    void SetUp() override {
        StdMenuTest::SetUp();
        BringIn(&m_xLower);
        Tavik_MenuAction go{};
        go.m_uType = TAVIK_MENUACTION_GOTO;
        go.m_pxTarget = &m_xSettings;
        ASSERT_TRUE(Tavik_MenuSystem::HandleMessage(&go, &m_xLower));
        for (int i = 0; i < 20 && m_xSettings.m_ePhase != TAVIK_MENULAYER_ACTIVE; ++i) {
            Frame();
        }
        ASSERT_EQ(m_xSettings.m_ePhase, TAVIK_MENULAYER_ACTIVE);
        ASSERT_EQ(m_xSettings.m_pxPrevLayer, &m_xLower);
    }

    KX_ConfirmMenu m_xConfirm;
    KX_StdMenuBase m_xLower{KX_MENUPAGE_SINGLE_PLAYER, u"lower", false};
    std::vector<KX_MenuOption> m_axOptions = MakeOptions(2);
    FixedWidthMenu m_xSettings{m_axOptions.data(), 2, KX_STDMENU_SETTINGS_LIST, 7};
};

struct FinishedCase {
    const char* name;
    bool changed;
    uint32_t parameter;
    int accepts;
    int rejects;
    bool asks;
};

class StdMenuBaseFinished : public StdMenuBaseFinishedTest, public ::testing::WithParamInterface<FinishedCase> {};

TEST_P(StdMenuBaseFinished, AcceptsRejectsOrAsksThenGoesBack) {
    const FinishedCase& c = GetParam();
    KX_StdMenuBase::s_bChanged = c.changed;
    EXPECT_TRUE(KX_StdMenuBase::Finished(&m_xSettings, c.parameter));
    EXPECT_EQ(m_xSettings.m_iAccepts, c.accepts);
    EXPECT_EQ(m_xSettings.m_iRejects, c.rejects);
    EXPECT_EQ(m_xSettings.m_ePhase, TAVIK_MENULAYER_TRANSITION_OUT);
    if (c.asks) {
        EXPECT_EQ(m_xSettings.m_pxNextLayer, &m_xConfirm);
        // The question, and the way on once answered: to the page below, keeping its own back link.
        EXPECT_TRUE(m_xConfirm.m_bDataSet);
        EXPECT_EQ(m_xConfirm.m_pwszQuestion, Tavik_LocalisedText::GetString(KX_StdMenuBase::kConfirmChangesString));
        EXPECT_EQ(m_xConfirm.m_xAction.m_uType, static_cast<uint32_t>(TAVIK_MENUACTION_SWITCH));
        EXPECT_EQ(m_xConfirm.m_xAction.m_pxTarget, &m_xLower);
        EXPECT_TRUE(m_xConfirm.m_bDefaultYes);
    } else {
        EXPECT_EQ(m_xSettings.m_pxNextLayer, &m_xLower);
        EXPECT_FALSE(m_xConfirm.m_bDataSet);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StdMenuBaseFinished,
    ::testing::Values(FinishedCase{"unchanged_accept_goes_straight_back", false, 1, 0, 0, false},
                      FinishedCase{"unchanged_reject_goes_straight_back", false, 2, 0, 0, false},
                      FinishedCase{"unchanged_confirm_goes_straight_back", false, 0, 0, 0, false},
                      FinishedCase{"changed_accept_accepts_first", true, 1, 1, 0, false},
                      FinishedCase{"changed_reject_rejects_first", true, 2, 0, 1, false},
                      FinishedCase{"changed_confirm_asks", true, 0, 0, 0, true},
                      FinishedCase{"unknown_parameter_goes_back", true, 7, 0, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StdMenuBaseFinishedTest, BackOnAChangedSettingsListAcceptsAndReturns) {
    KX_StdMenuBase::s_bChanged = true;
    m_xDevice.m_bBack = true;
    Frame();
    m_xDevice.m_bBack = false;
    EXPECT_EQ(m_xSettings.m_iAccepts, 1);
    for (int i = 0; i < 10; ++i) {
        Frame();
    }
    EXPECT_TRUE(Tavik_MenuSystem::GetIsTopLayer(&m_xLower));
}

TEST_F(StdMenuBaseFinishedTest, BackOnAChangedPlainPageOpensTheConfirmPage) {
    // A plain standard page asks before leaving with changes.
    KX_StdMenuBase asking(KX_MENUPAGE_CHEATS, u"asking", true);
    Tavik_MenuAction go{};
    go.m_uType = TAVIK_MENUACTION_GOTO;
    go.m_pxTarget = &asking;
    ASSERT_TRUE(Tavik_MenuSystem::HandleMessage(&go, &m_xSettings));
    for (int i = 0; i < 20 && asking.m_ePhase != TAVIK_MENULAYER_ACTIVE; ++i) {
        Frame();
    }
    ASSERT_EQ(asking.m_ePhase, TAVIK_MENULAYER_ACTIVE);
    KX_StdMenuBase::s_bChanged = true;

    m_xDevice.m_bBack = true;
    Frame();
    m_xDevice.m_bBack = false;
    for (int i = 0; i < 10; ++i) {
        Frame();
    }
    EXPECT_TRUE(Tavik_MenuSystem::GetIsTopLayer(&m_xConfirm));
    EXPECT_EQ(m_xConfirm.m_xAction.m_pxTarget, &m_xSettings);
    menu_test::CloseEverything();
}

TEST_F(StdMenuTest, ActivationClearsTheChangedFlagAndDeactivationTwiceIsHarmless) {
    KX_StdMenuBase page(KX_MENUPAGE_CHEATS, u"page", true);
    KX_StdMenuBase::s_bChanged = true;
    BringIn(&page);
    EXPECT_FALSE(KX_StdMenuBase::s_bChanged);
    ASSERT_NE(page.GetFrame(), nullptr);
    // The frame is drawn first, behind everything else on the page.
    EXPECT_EQ(page.m_xElements.GetHead()->m_xData, static_cast<Tavik_MenuElement*>(page.GetFrame()));
    EXPECT_TRUE(page.OnDeactivate());
    EXPECT_TRUE(page.OnDeactivate());
    EXPECT_EQ(page.GetFrame(), nullptr);
}

TEST_F(StdMenuTest, ExtraButtonsAreSetUpAndRemoved) {
    KX_StdMenuBase page(KX_MENUPAGE_CHEATS, u"page", false);
    Tavik_MenuAction action{};
    action.m_uType = TAVIK_MENUACTION_ITEM_ACTION;
    ASSERT_TRUE(page.CreateExtraButtons(2));
    page.SetupExtraButton(0, u"on page", &action, {0.3f, 0.8f}, true);
    page.SetupExtraButton(1, u"off page", &action, {0.7f, 0.8f}, false);
    EXPECT_TRUE(page.m_xElements.Contains(page.GetExtraButton(0)));
    EXPECT_FALSE(page.m_xElements.Contains(page.GetExtraButton(1)));
    EXPECT_EQ(page.GetExtraButton(0)->GetOption()->m_uFlags, static_cast<uint32_t>(KX_MENUOPTION_FLAG_ON_PAGE));
    EXPECT_EQ(page.GetExtraButton(1)->GetOption()->m_uFlags, static_cast<uint32_t>(KX_MENUOPTION_FLAG_NOT_ON_PAGE));
    EXPECT_EQ(page.GetExtraButton(0)->GetClickAction(), &action);
    EXPECT_NEAR(page.GetExtraButton(1)->GetCentrePos()->x, 0.7f, 1e-6f);

    // A back button is only added to a page without extra buttons.
    page.AddBackButton(&Tavik_MenuLayer::s_xGotoPrevLayer, nullptr);
    EXPECT_EQ(page.GetNumExtraButtons(), 2u);
    page.RemoveExtraButtons();
    EXPECT_EQ(page.GetNumExtraButtons(), 0u);
    EXPECT_FALSE(page.HasExtraButtons());
    page.AddBackButton(&Tavik_MenuLayer::s_xGotoPrevLayer, nullptr);
    ASSERT_EQ(page.GetNumExtraButtons(), 1u);
    EXPECT_NEAR(page.GetExtraButton(0)->GetCentrePos()->y, 0.44f, 1e-6f);
}

// A footer fitted into a room (right-aligned at x 0.9, centred on y 0.5), in the test font: letters 10
// pixels wide and 16 high, a blank 5, on a 640 x 480 screen.
struct FittedFooterCase {
    const char* name;
    const char16_t* text;
    float room;            // of the screen's width
    float scale;           // the size its glyphs are drawn at
    size_t lines;
};
class FittedFooter : public ::testing::TestWithParam<FittedFooterCase> {};

TEST_P(FittedFooter, KeepsAReadableSizeAndItsRoom) {
    const FittedFooterCase& c = GetParam();
    const text_test::ScopedTestFont font;
    ASSERT_TRUE(font.IsStored());
    const int32_t savedHandle = KX_Menus::s_auFontHandles[KX_FONT_MAIN];
    const float savedScale = KX_Menus::s_fFontScale;
    KX_Menus::s_auFontHandles[KX_FONT_MAIN] = 0;
    KX_Menus::s_fFontScale = 1.0f;
    KX_StdMenuBase page(KX_MENUPAGE_CHEATS, u"page", false);
    constexpr float kRight = 0.9f;
    constexpr float kMiddle = 0.5f;

    text_test::QuadRecorder drawn;
    page.RenderFooterTextWithin(c.text, 1.0f, {kRight, kMiddle}, 0x49, c.room);
    ASSERT_FALSE(drawn.m_axQuads.empty());
    std::set<float> lineTops;
    float top = 1e9f;
    float bottom = -1e9f;
    for (const text_test::Quad& quad : drawn.m_axQuads) {
        EXPECT_NEAR(quad.m_fBottom - quad.m_fTop, c.scale * text_test::kHeight, 0.01f);
        EXPECT_GE(quad.m_fLeft, (kRight - c.room) * 640.0f - 0.5f) << "inside its room";
        EXPECT_LE(quad.m_fRight, kRight * 640.0f + 0.5f);
        lineTops.insert(quad.m_fTop);
        top = std::min(top, quad.m_fTop);
        bottom = std::max(bottom, quad.m_fBottom);
    }
    EXPECT_EQ(lineTops.size(), c.lines);
    EXPECT_NEAR(0.5f * (top + bottom), kMiddle * 480.0f, 1.0f) << "centred on its height";
    KX_Menus::s_auFontHandles[KX_FONT_MAIN] = savedHandle;
    KX_Menus::s_fFontScale = savedScale;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FittedFooter,
    ::testing::Values(
        // 100 pixels in a room of 128: as it is.
        FittedFooterCase{"FitsAtTheMenusSize", u"abcdefghij", 0.2f, 1.0f, 1},
        // 100 pixels in a room of 89.6: a little smaller.
        FittedFooterCase{"ALittleTooWideIsDrawnSmaller", u"abcdefghij", 0.14f, 0.896f, 1},
        // 105 pixels in a room of 64 would need 0.61 of the size: it breaks into two lines at the smallest
        // size a player reads instead.
        FittedFooterCase{"FarTooWideBreaksIntoLinesAtTheSmallestSize", u"abcde fghij", 0.1f,
                         KX_StdMenuBase::kSmallestFittedFooterScale, 2}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace KX_StdMenuBase_test_scope
}  // namespace
