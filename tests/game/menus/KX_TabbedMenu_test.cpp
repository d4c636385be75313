// Tabbed pages: the tab pages pushed over the tabbed page and replaced on a switch, the tab remembered
// across deactivation, the back item leaving the whole tabbed page, and the tab strip's pointer boxes.
#include "game/menus/KX_TabbedMenu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/menus/KX_MenuTab.h"
#include "game/menus/KX_StdMenuElement_TextButton.h"
#include "tests/game/menus/StdMenuTestSupport.h"

namespace {
namespace KX_TabbedMenu_test_scope {

using stdmenu_test::StdMenuTest;

// Stands in for a real tabbed page and notes each item action in order instead of carrying it out.
// Returning true reports the item as handled.
class RecordingTabbedMenu : public KX_TabbedMenu {
public:
    RecordingTabbedMenu() : KX_TabbedMenu(KX_MENUPAGE_PEDIA_ENTRY) {}
    bool DoItemAction(uint32_t item) override {
        m_auItems.push_back(item);
        return true;
    }
    std::vector<uint32_t> m_auItems;
};

// A tabbed page (49) with three tab pages (50-52) and a plain page below it.
class TabbedMenuTest : public StdMenuTest {
protected:
    // The tabs are given as page IDs in strip order, so the index used by the tests below is the
    // position in this array.
    void SetUp() override {
        StdMenuTest::SetUp();
        const KX_MenuPageID tabs[] = {KX_MENUPAGE_PEDIA_ENTRY_PICTURE_TAB, KX_MENUPAGE_PEDIA_ENTRY_INFO_TAB,
                                      KX_MENUPAGE_PEDIA_ENTRY_PORTRAIT_TAB};
        m_xTabbed.SetupTabs(tabs, 3);
        m_xTab1.m_pwszTabTitle = u"one";
    }

    // The pages are members of the fixture, so they leave the menu system here, while they still
    // exist.
    void TearDown() override {
        menu_test::CloseEverything();
        StdMenuTest::TearDown();
    }

    // Brings in the lower page and goes from it to the tabbed page.
    void OpenTabbedFromLower() {
        BringIn(&m_xLower);
        // Zeroed first, so that only the type and the target carry meaning.
        Tavik_MenuAction go{};
        go.m_uType = TAVIK_MENUACTION_GOTO;
        go.m_pxTarget = &m_xTabbed;
        ASSERT_TRUE(Tavik_MenuSystem::HandleMessage(&go, &m_xLower));
        Settle();
    }

    // Page changes are carried out over several frames. Twelve give the old page time to leave and
    // the new one time to come in before a test looks at the layers.
    static void Settle() {
        for (int i = 0; i < 12; ++i) {
            Frame();
        }
    }

    KX_StdMenuBase m_xLower{KX_MENUPAGE_EXTRAS, u"lower", false};
    // Declared ahead of the tab pages, which hold pointers to it. Members are destroyed in reverse
    // order, so the tabs go first.
    RecordingTabbedMenu m_xTabbed;
    // The first ID is the tab's own and the second names the page it belongs to, which is the ID
    // the tabbed page was made with.
    KX_MenuTab m_xTab0{KX_MENUPAGE_PEDIA_ENTRY_PICTURE_TAB, KX_MENUPAGE_PEDIA_ENTRY};
    KX_MenuTab m_xTab1{KX_MENUPAGE_PEDIA_ENTRY_INFO_TAB, KX_MENUPAGE_PEDIA_ENTRY};
    KX_MenuTab m_xTab2{KX_MENUPAGE_PEDIA_ENTRY_PORTRAIT_TAB, KX_MENUPAGE_PEDIA_ENTRY};
};

TEST_F(TabbedMenuTest, TabPagesFindTheirParentAndHaveNoBackOfTheirOwn) {
    EXPECT_EQ(m_xTab0.m_pxParent, &m_xTabbed);
    EXPECT_EQ(m_xTab0.m_pxBackAction, nullptr);
    EXPECT_EQ(m_xTab0.m_xBackItemAction.m_uType, static_cast<uint32_t>(TAVIK_MENUACTION_ITEM_ACTION));
    EXPECT_EQ(m_xTab0.m_xBackItemAction.m_uParameter, KX_MenuTab::kBackItem);
    // No page answers to this parent ID, so the tab has no parent, and its back item must report
    // false instead of reaching through a null pointer.
    KX_MenuTab orphan(KX_MENUPAGE_PEDIA_ENTRY_ART_TAB, KX_MENUPAGE_COUNT);
    EXPECT_EQ(orphan.m_pxParent, nullptr);
    EXPECT_FALSE(orphan.DoItemAction(KX_MenuTab::kBackItem));
    // An index past the three tabs gives an empty string and not null, so callers can read the
    // text without a check.
    EXPECT_EQ(m_xTabbed.GetTabText(7)[0], u'\0');
}

// Walks forward through all the tabs and over the end, then back over the start: 0, 1, 2, 0, 2, 1.
// After each step the layers must be just the tabbed page and one tab page, so a tab that failed
// to leave would show in the count.
TEST_F(TabbedMenuTest, SwitchingReplacesTheTabPageOverTheTabbedPage) {
    OpenTabbedFromLower();
    EXPECT_TRUE(Tavik_MenuSystem::GetIsTopLayer(&m_xTab0));
    EXPECT_EQ(m_xTab0.m_pxPrevLayer, &m_xTabbed);
    EXPECT_EQ(m_xTabbed.m_iCurrentTab, 0);

    // Each step: which tab page ends on top (the tabbed page stays below it, the old tab leaves; the
    // lower page left when the tabbed page came in).
    struct Step {
        bool next;
        KX_MenuTab* top;
    };
    const Step steps[] = {{true, &m_xTab1}, {true, &m_xTab2}, {true, &m_xTab0}, {false, &m_xTab2}, {false, &m_xTab1}};
    for (const Step& step : steps) {
        // The call only requests the tab. The frames that follow replace the page.
        step.next ? m_xTabbed.NextTab() : m_xTabbed.PreviousTab();
        Settle();
        EXPECT_TRUE(Tavik_MenuSystem::GetIsTopLayer(step.top)) << "after " << (step.next ? "next" : "previous");
        EXPECT_EQ(step.top->m_pxPrevLayer, &m_xTabbed);
        EXPECT_EQ(Tavik_MenuSystem::GetNumCurrentLayers(), 2u);
        EXPECT_EQ(m_xTabbed.m_pxCurrentTabPage, step.top);
    }
    EXPECT_FALSE(m_xTabbed.ShouldUseLowerLayerAlphaFade());
}

// Closing sets the current tab to -1 and keeps the tab shown last as the requested one. A second
// deactivation starts from -1 and must not copy it over the remembered 2, or the page would reopen
// on the wrong tab.
TEST_F(TabbedMenuTest, ReopensOnTheTabShownLastEvenAfterADoubleDeactivation) {
    OpenTabbedFromLower();
    m_xTabbed.JumpToTab(2);
    Settle();
    ASSERT_TRUE(Tavik_MenuSystem::GetIsTopLayer(&m_xTab2));

    menu_test::CloseEverything();
    EXPECT_EQ(m_xTabbed.m_iCurrentTab, -1);
    EXPECT_TRUE(m_xTabbed.OnDeactivate());
    EXPECT_EQ(m_xTabbed.m_iRequestedTab, 2);
    EXPECT_EQ(m_xTabbed.m_pxInnerFrame, nullptr);

    // Comes in directly this time, without the lower page, so the tab can only come from the
    // remembered request.
    BringIn(&m_xTabbed);
    Settle();
    EXPECT_TRUE(Tavik_MenuSystem::GetIsTopLayer(&m_xTab2));
}

// The item is run on the tab page, yet both the tab and the tabbed page under it must go. That
// leaves one layer, the lower page, which returns although it had left when the tabbed page came
// in.
TEST_F(TabbedMenuTest, BackItemOfATabLeavesTheTabbedPage) {
    OpenTabbedFromLower();
    ASSERT_TRUE(Tavik_MenuSystem::GetIsTopLayer(&m_xTab0));
    EXPECT_TRUE(m_xTab0.DoItemAction(KX_MenuTab::kBackItem));
    Settle();
    EXPECT_TRUE(Tavik_MenuSystem::GetIsTopLayer(&m_xLower));
    EXPECT_EQ(Tavik_MenuSystem::GetNumCurrentLayers(), 1u);
}

TEST_F(TabbedMenuTest, BackKeyOnATabLeavesTheTabbedPageOnce) {
    OpenTabbedFromLower();
    // Held for a single frame. If the press were answered by the tab page and again by the page
    // under it, the lower page would be left as well, so the test also checks that it is active at
    // the end.
    m_xDevice.m_bBack = true;
    Frame();
    m_xDevice.m_bBack = false;
    Settle();
    EXPECT_TRUE(Tavik_MenuSystem::GetIsTopLayer(&m_xLower));
    EXPECT_EQ(Tavik_MenuSystem::GetNumCurrentLayers(), 1u);
    EXPECT_EQ(m_xLower.m_ePhase, TAVIK_MENULAYER_ACTIVE);
}

struct StepCase {
    const char* name;
    // Written straight into the page in place of opening it, so the test covers the index
    // arithmetic alone.
    int32_t current;
    bool next;
    int32_t requested;
};

class TabbedMenuSteps : public TabbedMenuTest, public ::testing::WithParamInterface<StepCase> {};

// No frame runs here, so only the requested tab changes and no page is brought in.
TEST_P(TabbedMenuSteps, NextAndPreviousWrapAround) {
    const StepCase& c = GetParam();
    m_xTabbed.m_iCurrentTab = c.current;
    c.next ? m_xTabbed.NextTab() : m_xTabbed.PreviousTab();
    EXPECT_EQ(m_xTabbed.m_iRequestedTab, c.requested);
    // Puts back the value for no tab shown, since this page was never active, before the fixture
    // closes everything.
    m_xTabbed.m_iCurrentTab = -1;
}

// With three tabs, next from 2 gives 0 and previous from 0 gives 2. The other two cases are plain
// steps.
INSTANTIATE_TEST_SUITE_P(Cases, TabbedMenuSteps,
                         ::testing::Values(StepCase{"next_from_last_is_first", 2, true, 0},
                                           StepCase{"next_from_first", 0, true, 1},
                                           StepCase{"previous_from_first_is_last", 0, false, 2},
                                           StepCase{"previous_from_last", 2, false, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// Indices continue from the tabs into the extra buttons: 0 to 2 are tabs and 3 is the first
// button, whose action carries item 77. Index 9 has neither, is still answered with true and runs
// nothing, so one item is recorded and the requested tab stays at 0.
TEST_F(TabbedMenuTest, JumpPastTheTabsRunsTheExtraButtonsAction) {
    Tavik_MenuAction item{};
    item.m_uType = TAVIK_MENUACTION_ITEM_ACTION;
    item.m_uParameter = 77;
    ASSERT_TRUE(m_xTabbed.CreateExtraButtons(1));
    m_xTabbed.SetupExtraButton(0, u"extra", &item, {0.8f, 0.14f}, false);
    EXPECT_TRUE(m_xTabbed.JumpToTab(3));
    EXPECT_TRUE(m_xTabbed.JumpToTab(9));
    EXPECT_EQ(m_xTabbed.m_auItems, std::vector<uint32_t>{77});
    EXPECT_EQ(m_xTabbed.m_iRequestedTab, 0);
}

TEST_F(TabbedMenuTest, PointerPicksATabOnTheStrip) {
    // The tests otherwise use the fixture's scripted device, so this pointer replaces it for this
    // test and has to be taken out again at the end.
    menu_test::ScriptedDevice pointer(true);
    Tavik_MenuInputDevice* const devices[] = {&pointer};
    Tavik_MenuSystem::SetInputDevices(devices, 1);
    OpenTabbedFromLower();
    // Drawing the strip measures the tabs' boxes.
    m_xTabbed.Render();
    // A tab's box is its title's width plus 0.03, so what remains after taking that off cannot be
    // negative once the strip has been measured.
    const float title = m_xTabbed.m_pafTabWidths[1] - 0.03f;
    ASSERT_GE(title, 0.0f);
    // The strip starts at x 0.1, and tab 1 begins where the box of tab 0 ends.
    const float tab1Left = 0.1f + m_xTabbed.m_pafTabWidths[0];

    // The middle of tab 1's box. Hovering marks the tab but returns false and requests nothing.
    // Only the press below does both.
    pointer.m_xVector = {tab1Left + 0.5f * m_xTabbed.m_pafTabWidths[1], 0.14f};
    EXPECT_FALSE(m_xTabbed.Platform_HandleControllerInput(0));
    EXPECT_EQ(m_xTabbed.m_iHoveredTab, 1);
    EXPECT_EQ(m_xTabbed.m_iRequestedTab, 0);

    pointer.m_bPrimary = true;
    EXPECT_TRUE(m_xTabbed.Platform_HandleControllerInput(0));
    EXPECT_EQ(m_xTabbed.m_iRequestedTab, 1);

    pointer.m_bPrimary = false;
    // Away from the strip the hover must be cleared to -1, not left on the last tab.
    pointer.m_xVector = {0.5f, 0.5f};
    EXPECT_FALSE(m_xTabbed.Platform_HandleControllerInput(0));
    EXPECT_EQ(m_xTabbed.m_iHoveredTab, -1);
    menu_test::CloseEverything();
    // The pointer device is local, so the system gets the fixture's device back before it goes out
    // of scope.
    Tavik_MenuInputDevice* const scripted[] = {&m_xDevice};
    Tavik_MenuSystem::SetInputDevices(scripted, 1);
}

// The hit widths are counted when the page activates. Extra buttons made while it is active have no
// box (and the pointer walk reads no further than the widths counted) until the page comes in again.
TEST_F(TabbedMenuTest, ButtonsMadeWhileActiveGetABoxOnlyFromTheNextActivation) {
    menu_test::ScriptedDevice pointer(true);
    Tavik_MenuInputDevice* const devices[] = {&pointer};
    Tavik_MenuSystem::SetInputDevices(devices, 1);
    Tavik_MenuAction item{};
    item.m_uType = TAVIK_MENUACTION_ITEM_ACTION;
    item.m_uParameter = 77;
    OpenTabbedFromLower();
    // One width for each of the three tabs, as there were no extra buttons when the page came in.
    ASSERT_EQ(m_xTabbed.m_uNumTabWidths, 3u);
    // The two buttons take indices 3 and 4. Only the second gets an action, so a hit on it can be
    // told apart by its item.
    ASSERT_TRUE(m_xTabbed.CreateExtraButtons(2));
    m_xTabbed.SetupExtraButton(1, u"extra", &item, {0.8f, 0.5f}, false);
    // A page places its extra buttons' boxes leftwards from their strip's origin.
    m_xTabbed.m_xExtraButtonStripOrigin = {0.9f, 0.5f};
    m_xTabbed.m_fTabHeight = 0.06f;
    // With widths of 0 and 0.1 laid out leftwards from 0.9, the box of index 4 runs from 0.8 to
    // 0.9 and from 0.5 down to 0.56. The pointer is inside it and stays pressed in both stages.
    pointer.m_xVector = {0.85f, 0.52f};
    pointer.m_bPrimary = true;

    struct Stage {
        const char* name;
        bool reopen;
        bool hit;
    } const stages[] = {{"made while active", false, false}, {"after the page came in again", true, true}};
    for (const Stage& stage : stages) {
        SCOPED_TRACE(stage.name);
        if (stage.reopen) {
            menu_test::CloseEverything();
            OpenTabbedFromLower();
            // Three tabs and two buttons, counted as the page came in again.
            EXPECT_EQ(m_xTabbed.m_uNumTabWidths, 5u);
            // Set again after reopening, so that the box lies under the waiting pointer whatever
            // coming in did to the strip.
            m_xTabbed.m_xExtraButtonStripOrigin = {0.9f, 0.5f};
            m_xTabbed.m_fTabHeight = 0.06f;
        }
        m_xTabbed.SetTabWidth(3, 0.0f);
        // In the first stage index 4 is beyond the three widths counted, so the write is ignored
        // and reading it back gives 0. In the second it is stored.
        m_xTabbed.SetTabWidth(4, 0.1f);
        EXPECT_FLOAT_EQ(m_xTabbed.GetTabWidth(4), stage.hit ? 0.1f : 0.0f);
        // The press is held while the page reopens, so anything recorded before this point is
        // dropped.
        m_xTabbed.m_auItems.clear();
        EXPECT_EQ(m_xTabbed.Platform_HandleControllerInput(0), stage.hit);
        EXPECT_EQ(m_xTabbed.m_iHoveredTab, stage.hit ? 4 : -1);
        EXPECT_EQ(m_xTabbed.m_auItems, stage.hit ? std::vector<uint32_t>{77} : std::vector<uint32_t>{});
    }
    menu_test::CloseEverything();
    Tavik_MenuInputDevice* const scripted[] = {&m_xDevice};
    Tavik_MenuSystem::SetInputDevices(scripted, 1);
}

}  // namespace KX_TabbedMenu_test_scope
}  // namespace
