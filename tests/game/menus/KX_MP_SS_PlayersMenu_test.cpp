// The multiplayer entry pages: the split-screen player count follows the active controllers while the
// page is open, a choice sets up a local server on the first map and opens the lobby; the multiplayer
// page's network row only reports the missing adaptor, and its back key goes to the main menu.
#include "game/menus/KX_MP_SS_PlayersMenu.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/menus/KX_MultiplayerMenu.h"
#include "game/menus/KX_WarningMenu.h"
#include "tests/game/menus/MenusTestSupport.h"

namespace {
namespace KX_MP_SS_PlayersMenu_test_scope {

using menus_test::MenusTest;

// Drives the real menu stack through static state in KX_Settings and KX_WarningMenu, which
// outlives a test. SetUp and TearDown therefore both write the values that matter, so one test's
// dialog or game type does not leak into the next.
class MultiplayerEntryPages : public MenusTest {
protected:
    void SetUp() override {
        MenusTest::SetUp();
        KX_WarningMenu::s_bActive = false;
        KX_Settings::s_eGameType = 1;
        KX_Menus::RequestMenuGroups(3);
        // Only slots 1 to 3 are created here. The first controller is handled through SetRemote,
        // as SetActiveControllers shows.
        for (uint32_t slot = 1; slot < 4; ++slot) {
            m_apxRemotes.push_back(std::make_unique<Tavik_Wii_Controller>(slot));
        }
    }
    void TearDown() override {
        m_apxRemotes.clear();
        KX_WarningMenu::s_bActive = false;
        KX_Settings::s_bIsServer = true;
        KX_Settings::s_bOnlineGame = false;
        MenusTest::TearDown();
    }
    // The first `count` controllers are active (remote with Nunchuk), the others not.
    void SetActiveControllers(uint32_t count) {
        SetRemote(count >= 1, true);
        for (uint32_t slot = 1; slot < 4; ++slot) {
            // Element slot - 1 holds the controller of that slot. With a count of 3, slots 1 and 2
            // get both status bits and slot 3 gets 0, since 3 > 3 is false.
            m_apxRemotes[slot - 1]->m_uStatus =
                count > slot ? Tavik_Wii_Controller::STATUS_CONNECTED | Tavik_Wii_Controller::STATUS_NUNCHUK : 0u;
        }
    }
    template <typename Page>
    static Page* Open(int32_t pageId) {
        // Loading does not make the page active at once, so frames run until layer 0 reports the
        // active phase. The cast at the end is unchecked, so Page must be the class that belongs
        // to pageId.
        KX_Menus::LoadPage(pageId);
        EXPECT_TRUE(FramesUntil([] { return Tavik_MenuSystem::GetLayer(0)->m_ePhase == TAVIK_MENULAYER_ACTIVE; }));
        return static_cast<Page*>(KX_Menus::GetPage(pageId));
    }
    // Collects the selectable state of the whole option list, so one comparison checks the flags
    // and the number of rows together.
    static std::vector<bool> UsableRows(const KX_MP_SS_PlayersMenu& page) {
        std::vector<bool> usable;
        for (const KX_MenuOption& option : page.m_axOptions) {
            usable.push_back(option.IsSelectable());
        }
        return usable;
    }

    std::vector<std::unique_ptr<Tavik_Wii_Controller>> m_apxRemotes;
};

TEST_F(MultiplayerEntryPages, PlayerRowsFollowTheActiveControllersWhileThePageIsOpen) {
    SetActiveControllers(1);
    auto* page = Open<KX_MP_SS_PlayersMenu>(KX_MENUPAGE_MP_SS_PLAYERS);
    ASSERT_NE(page, nullptr);
    // Indexed by count - 1: two controllers pick the second entry, in which rows 0 and 1 are
    // usable.
    const std::vector<bool> expected[] = {
        {true, false, false, false}, {true, true, false, false}, {true, true, true, false}, {true, true, true, true}};
    // Up and down again: rows come and go at once, and every row keeps its label.
    for (uint32_t count : {1u, 2u, 3u, 4u, 2u, 1u}) {
        SCOPED_TRACE(count);
        SetActiveControllers(count);
        // A single frame has to be enough for the page to notice the change, including the step
        // from four controllers to two, where two rows go at once.
        Frame();
        EXPECT_EQ(UsableRows(*page), expected[count - 1]);
        EXPECT_EQ(page->m_uLastActiveControllers, count);
        for (uint32_t row = 0; row < 4; ++row) {
            EXPECT_EQ(page->m_axOptions[row].m_iStringId, KX_MP_SS_PlayersMenu::kItemStrings[row]);
        }
    }
}

TEST_F(MultiplayerEntryPages, ChoosingTwoPlayersSetsUpALocalServerAndOpensTheLobby) {
    SetActiveControllers(2);
    // These three settings start at values opposite to the expected ones, so the checks below can
    // pass only if the choice writes them.
    KX_Settings::s_bIsServer = false;
    KX_Settings::s_bUseExternalNetwork = true;
    KX_Settings::s_uLevel = 3;
    auto* page = Open<KX_MP_SS_PlayersMenu>(KX_MENUPAGE_MP_SS_PLAYERS);
    Frame();
    ASSERT_TRUE(page->m_axOptions[1].IsSelectable());
    // The row's action is sent straight to the page, so the test needs no pointer position or
    // button press.
    Tavik_MenuSystem::HandleMessage(&page->m_axOptions[1].m_xAction, page);
    EXPECT_EQ(KX_Settings::s_uNumberOfLocalPlayers, 2u);
    EXPECT_TRUE(KX_Settings::s_bIsServer);
    EXPECT_FALSE(KX_Settings::s_bUseExternalNetwork);
    EXPECT_EQ(KX_Settings::s_uLevel, 0u);
    // The settings are checked right after the message, but the lobby reaches the top of the stack
    // only over some frames.
    EXPECT_TRUE(FramesUntil([] { return TopPage() == KX_MENUPAGE_LOBBY; }));
}

TEST_F(MultiplayerEntryPages, NetworkRowShowsTheNoAdaptorDialogAndStays) {
    auto* page = Open<KX_MultiplayerMenu>(KX_MENUPAGE_MULTIPLAYER);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->m_uNumOptions, 2u);
    EXPECT_EQ(page->m_axOptions[1].m_iStringId, KX_MultiplayerMenu::kNetworkGameString);
    Tavik_MenuSystem::HandleMessage(&page->m_axOptions[1].m_xAction, page);
    EXPECT_EQ(KX_WarningMenu::s_eDialogType, KX_DIALOG_CANCEL);
    EXPECT_EQ(KX_WarningMenu::s_uDialogID, 3u);
    EXPECT_TRUE(FramesUntil([] { return TopPage() == KX_MENUPAGE_WARNING; }));
    // The last entry of the stack is the top page, so size - 2 is the page directly beneath the
    // dialog.
    EXPECT_EQ(Stack()[Stack().size() - 2], KX_MENUPAGE_MULTIPLAYER) << "the page stays under the dialog";
}

TEST_F(MultiplayerEntryPages, SplitScreenGoesToThePlayerCount) {
    // Starts as an online game to prove that choosing split screen clears the flag.
    KX_Settings::s_bOnlineGame = true;
    auto* page = Open<KX_MultiplayerMenu>(KX_MENUPAGE_MULTIPLAYER);
    Tavik_MenuSystem::HandleMessage(&page->m_axOptions[0].m_xAction, page);
    EXPECT_FALSE(KX_Settings::s_bOnlineGame);
    EXPECT_EQ(KX_MultiplayerMenu::s_eLastSelection, 0u);
    EXPECT_TRUE(FramesUntil([] { return TopPage() == KX_MENUPAGE_MP_SS_PLAYERS; }));
}

TEST_F(MultiplayerEntryPages, BackOnTheMultiplayerPageGoesToTheMainMenu) {
    Open<KX_MultiplayerMenu>(KX_MENUPAGE_MULTIPLAYER);
    // The key is down for one frame and then released, so the page sees a single press while the
    // later frames run.
    m_xDevice.m_bBack = true;
    Frame();
    m_xDevice.m_bBack = false;
    // Compares the whole stack, so the multiplayer page must be gone and not merely covered by the
    // main menu.
    EXPECT_TRUE(FramesUntil([] { return Stack() == std::vector<int32_t>{KX_MENUPAGE_MAIN}; }))
        << "the multiplayer page leaves for the main menu";
}

}  // namespace KX_MP_SS_PlayersMenu_test_scope
}  // namespace
