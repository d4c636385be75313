// The credits: the table's shape, the scroll from the bottom edge, keys ignored for the first five
// seconds, where the credits lead, and leaving only once.
#include "game/menus/KX_Credits_Menu.h"

#include <gtest/gtest.h>

#include "engine/core/Tavik_Timers.h"
#include "engine/render/Tavik_Viewport.h"
#include "tests/game/menus/MenusTestSupport.h"

namespace {
namespace KX_Credits_Menu_test_scope {

// String numbers must run without a gap or a repeat. A record takes the next number, and one of
// kind 2 may take a second: from 10 it uses 10 and 11, and the next record must start at 12.
// Ending on 83 means strings 0 to 82 are all used.
TEST(CreditsTable, HeadingsLinesAndEntriesUseTheStringsInOrder) {
    int32_t next = 0;
    uint32_t headings = 0;
    for (const KX_CreditRecord& record : g_axCredits) {
        headings += record.m_eKind == 0 ? 1 : 0;
        EXPECT_EQ(record.m_iFirstString, next);
        next = record.m_iFirstString + 1;
        if (record.m_iSecondString >= 0) {
            EXPECT_EQ(record.m_eKind, 2);
            EXPECT_EQ(record.m_iSecondString, next);
            ++next;
        }
    }
    EXPECT_EQ(next, 83);
    EXPECT_EQ(headings, 4u);
}

class Credits : public menus_test::MenusTest {
protected:
    void SetUp() override {
        MenusTest::SetUp();
        // The scroll starts at the viewport's height, so a fixed 480 makes the offsets below
        // exact.
        Tavik_Viewport::Width = 640;
        Tavik_Viewport::Height = 480;
        KX_Menus::RequestMenuGroups(KX_Menus::kMenuGroupsFrontEnd);
        m_pxPage = static_cast<KX_Credits_Menu*>(KX_Menus::GetPage(KX_MENUPAGE_CREDITS));
        ASSERT_NE(m_pxPage, nullptr);
    }
    void TearDown() override {
        // These are static and would otherwise carry over into later tests.
        KX_Credits_Menu::s_bCameFromExtrasMenu = false;
        KX_Menus::s_bLoadingCreditsEnvironment = false;
        Tavik_Timers::s_fGameTime = 0.0f;
        MenusTest::TearDown();
    }
    // One update of the page with the given game step.
    void Step(float seconds) {
        // Update reads its step from the game timer, so time passes for the page only as the test
        // says.
        Tavik_Timers::s_fGameTime = seconds;
        m_pxPage->Update();
    }
    KX_Credits_Menu* m_pxPage = nullptr;
};

TEST_F(Credits, ScrollFromTheBottomAndIgnoreKeysForFiveSeconds) {
    KX_Credits_Menu::s_bCameFromExtrasMenu = true;
    ASSERT_TRUE(m_pxPage->OnActivate());
    EXPECT_EQ(m_pxPage->m_iScrollOffset, 480);
    EXPECT_EQ(m_pxPage->m_pxBackAction, nullptr);
    Step(0.0f);
    // The text moves 2 up even in a step of 0 seconds, so the scroll goes by updates and not by
    // time.
    EXPECT_EQ(m_pxPage->m_iScrollOffset, 478);

    // Brings the page's time to exactly 5.0 s, where a key is still ignored; the limit has to be
    // passed, as it is at 5.5 s.
    Step(5.0f);
    m_xDevice.m_bPrimary = true;
    m_pxPage->HandleControllerInput(0);
    EXPECT_FALSE(m_pxPage->m_bLeaving) << "5.0 s: not yet";
    Step(0.5f);
    EXPECT_FALSE(m_pxPage->HandleControllerInput(0));
    m_xDevice.m_bPrimary = false;
    EXPECT_TRUE(m_pxPage->m_bLeaving);
    EXPECT_EQ(KX_Menus::s_uDelayedRequest, KX_Menus::kRequestUnloadToFrontEnd) << "from the extras: main menu";

    // Cleared so that a second request from Leave would show.
    KX_Menus::s_uDelayedRequest = 0;
    m_pxPage->Leave();
    EXPECT_EQ(KX_Menus::s_uDelayedRequest, 0u) << "leaves once";
    m_pxPage->OnDeactivate();
}

TEST_F(Credits, EndOnTheirOwnOnceTheTextHasGoneAndGoToTheDebriefing) {
    KX_Credits_Menu::s_bCameFromExtrasMenu = false;
    ASSERT_TRUE(m_pxPage->OnActivate());
    m_pxPage->Render();
    EXPECT_FALSE(m_pxPage->m_bFinished) << "the text starts at the bottom edge";
    // Puts the text far above the screen. Render is what notices that the last of it has gone and
    // sets m_bFinished; the next Update acts on that and leaves, without a key and without any
    // time passing.
    m_pxPage->m_iScrollOffset = -100000;
    m_pxPage->Render();
    EXPECT_TRUE(m_pxPage->m_bFinished);
    Step(0.0f);
    EXPECT_TRUE(m_pxPage->m_bLeaving);
    EXPECT_NE(KX_Menus::s_uDelayedRequest, KX_Menus::kRequestUnloadToFrontEnd) << "to the debriefing instead";
    m_pxPage->OnDeactivate();
}

}  // namespace KX_Credits_Menu_test_scope
}  // namespace
