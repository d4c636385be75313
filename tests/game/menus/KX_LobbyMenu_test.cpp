// The lobby page over its lobby object: message boxes by state, leaving when the lobby is gone (as the
// root page or over another), which back presses leave, the leave button's label, and the page's part
// in the lobby's own round: initialise and enter on activation, start with its countdown, and leave.
#include "game/menus/KX_LobbyMenu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/Tavik_UserInput.h"
#include "game/menus/KX_LobbyTab.h"
#include "game/menus/KX_StdMenuElement_TextButton.h"
#include "tests/game/menus/LobbyTestSupport.h"

namespace {
namespace KX_LobbyMenu_test_scope {

using lobby_test::LobbyPages;

// Streaming the id into each check names the failing page, since the whole list runs through the
// same two assertions. The cast checks the type at run time, so a page of another kind registered
// under one of these ids fails too.
TEST_F(LobbyPages, TheMultiplayerPagesAreBuiltPages) {
    for (int32_t id : {KX_MENUPAGE_MULTIPLAYER, KX_MENUPAGE_MP_SS_PLAYERS, KX_MENUPAGE_MP_SCORES,
                       KX_MENUPAGE_MP_GAME_OVER, KX_MENUPAGE_LOBBY, KX_MENUPAGE_LOBBY_MAIN_TAB,
                       KX_MENUPAGE_LOBBY_PLAYERS_TAB, KX_MENUPAGE_LOBBY_CHARACTER_TAB, KX_MENUPAGE_LOBBY_OPTIONS_TAB,
                       KX_MENUPAGE_LOBBY_CHAT_TAB}) {
        Tavik_MenuLayer* page = KX_Menus::GetPage(id);
        ASSERT_NE(page, nullptr) << id;
        EXPECT_NE(dynamic_cast<KX_StdMenuBase*>(page), nullptr) << id;
    }
    // The chat tab is no tab of the lobby.
    for (uint32_t tab = 0; tab < LobbyPage()->m_uNumTabs; ++tab) {
        EXPECT_NE(LobbyPage()->m_paeTabPageIDs[tab], KX_MENUPAGE_LOBBY_CHAT_TAB);
    }
    EXPECT_EQ(LobbyPage()->m_uNumTabs, 4u);
}

// Each step writes m_eState straight into the lobby, so the page's reaction is tested without the
// lobby's own transitions.
TEST_F(LobbyPages, MessageBoxesFollowTheLobbyState) {
    Lobby().m_eState = KX_Lobby::LOBBY_STATE_HOSTING;
    OpenLobby(false);
    struct Step {
        uint32_t state;
        int32_t text;  // -1: no box
    };
    // The two steps through state 4 matter: the box of state 3 has to close before state 5 opens
    // its own, and the box of state 8 has to open from none. Without them a box that never closes
    // would go unnoticed.
    const Step steps[] = {{3, 365}, {4, -1}, {5, 364}, {4, -1}, {8, 617}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.state);
        Lobby().m_eState = step.state;
        Frames(3);
        EXPECT_EQ(LobbyPage()->m_iLastLobbyState, static_cast<int32_t>(step.state));
        if (step.text < 0) {
            EXPECT_FALSE(KX_Menus::s_xMessageBoxMenu.IsShown());
        } else {
            EXPECT_TRUE(KX_Menus::s_xMessageBoxMenu.IsShown());
            EXPECT_EQ(std::u16string(KX_Menus::s_xMessageBoxMenu.m_pwszText), String(step.text));
        }
    }
}

// The same loss of the lobby is played twice. Opened as the root page nothing lies beneath, so no
// layer remains; opened the other way the initial page ends on top.
TEST_F(LobbyPages, AGoneLobbyLeavesByItsOwnBackAsRootAndToTheInitialPageOtherwise) {
    Lobby().m_eState = KX_Lobby::LOBBY_STATE_HOSTING;
    OpenLobby(true);
    EXPECT_NE(KX_LobbyMenu::s_xFlags & KX_LobbyMenu::kFlagRootPage, 0u);
    Lobby().m_eState = KX_Lobby::LOBBY_STATE_NONE;
    EXPECT_TRUE(FramesUntil([] { return !Tavik_MenuSystem::IsAnyCurrentLayers(); })) << "tabs cleared, then back";
    menu_test::CloseEverything();

    Lobby().m_eState = KX_Lobby::LOBBY_STATE_HOSTING;
    OpenLobby(false);
    EXPECT_EQ(KX_LobbyMenu::s_xFlags & KX_LobbyMenu::kFlagRootPage, 0u);
    Lobby().m_eState = KX_Lobby::LOBBY_STATE_NONE;
    EXPECT_TRUE(FramesUntil([] { return TopPage() == KX_MENUPAGE_INITIAL; }));
}

TEST_F(LobbyPages, BackLeavesFromTheMainTabAndFromOtherTabsOnlyInState1) {
    // Each row opens the lobby afresh, shows a tab, sets the state and presses back once.
    struct Case {
        const char* name;
        uint32_t tab;
        uint32_t state;
        bool leaves;
    };
    const Case cases[] = {
        {"main tab, state 4", 0, 4, true},
        {"players tab, state 1", 1, 1, true},
        {"players tab, state 4", 1, 4, false},
        {"options tab, state 4", 3, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The flags are static and outlive the page, so a leaving flag from the row before would
        // make a row that must not leave look as if it had.
        KX_LobbyMenu::s_xFlags = 0;
        Lobby().m_eState = KX_Lobby::LOBBY_STATE_HOSTING;
        OpenLobby(false);
        ShowTab(c.tab);
        // The state changes after the tab is shown, and a frame passes before the press, so that
        // back is judged with the row's state already seen.
        Lobby().m_eState = c.state;
        Frame();
        PressBack();
        // Both flags must agree with the row: a leaving press also asks for the tabs to be
        // cleared, and a press that does not leave sets neither.
        EXPECT_EQ((KX_LobbyMenu::s_xFlags & KX_LobbyMenu::kFlagLeaving) != 0, c.leaves);
        EXPECT_EQ((KX_LobbyMenu::s_xFlags & KX_LobbyMenu::kFlagClearTabsBack) != 0, c.leaves);
        menu_test::CloseEverything();
        Lobby().Shutdown();
        Frames(2);
    }
}

// On the main tab a press of the primary key from a controller starts the game and the press still
// reaches the tab input: the plus button held down in the same frame moves on to the next tab.
TEST_F(LobbyPages, TheMainTabsStartPressGoesOnToTheTabInput) {
    Lobby().m_eState = KX_Lobby::LOBBY_STATE_HOSTING;
    OpenLobby(false);
    Lobby().m_eState = KX_Lobby::LOBBY_STATE_IN_LOBBY;
    Frame();
    // The requested tab has to start at 0, or the 1 checked at the end would prove nothing about
    // the plus button.
    ASSERT_EQ(LobbyPage()->m_iRequestedTab, 0);
    m_xDevice.m_bPrimary = true;
    // One now against zero before describes a key that went down in this very frame. Both inputs
    // are taken back after a single frame so that neither repeats.
    Tavik_UserInput::CurrentInput[KX_TabbedMenu::kPlusKey] = 1;
    Tavik_UserInput::PreviousInput[KX_TabbedMenu::kPlusKey] = 0;
    Frame();
    m_xDevice.m_bPrimary = false;
    Tavik_UserInput::CurrentInput[KX_TabbedMenu::kPlusKey] = 0;
    EXPECT_EQ(Lobby().GetState(), KX_Lobby::LOBBY_STATE_STARTING) << "the start press";
    EXPECT_EQ(LobbyPage()->m_iRequestedTab, 1) << "the tab input's plus button";
}

TEST_F(LobbyPages, TheLeaveButtonSaysQuitWhileAGameRuns) {
    for (bool inGame : {false, true}) {
        SCOPED_TRACE(inGame);
        // The game flag is set before the lobby opens, so the label and the pause flag are already
        // decided by it when they are read. It is static and is cleared again before the next
        // pass.
        KX_Game_Core::s_bIsInitialised = inGame;
        Lobby().m_eState = KX_Lobby::LOBBY_STATE_HOSTING;
        OpenLobby(false);
        auto* tab = static_cast<KX_LobbyTab*>(KX_Menus::GetPage(KX_MENUPAGE_LOBBY_MAIN_TAB));
        ASSERT_EQ(tab->GetNumExtraButtons(), 2u);
        EXPECT_EQ(tab->GetExtraButton(0)->GetOption()->m_pwszText, String(inGame ? 59 : 65));
        // The parameter is the item id that the other tests hand to DoItemAction directly, so this
        // check ties the visible button to the action they exercise.
        EXPECT_EQ(tab->GetExtraButton(0)->GetOption()->m_xAction.m_uParameter, KX_LobbyMenu::kItemLeave);
        EXPECT_EQ(tab->GetExtraButton(1)->GetOption()->m_pwszText, String(299));
        EXPECT_EQ(tab->GetExtraButton(1)->GetOption()->m_xAction.m_uParameter, KX_LobbyMenu::kItemStart);
        EXPECT_EQ(KX_Menus::s_bNoUnpauseOrObjectives, inGame);
        menu_test::CloseEverything();
        Frames(2);
        KX_Game_Core::s_bIsInitialised = false;
        Lobby().Shutdown();
    }
}

TEST_F(LobbyPages, TheLobbyRoundFromEnteringToTheStartAndBackOut) {
    // The game flow updates the lobby every frame; here the test does.
    std::vector<int32_t> states;
    // Both the page's frame and the lobby's update can move the state, so it is sampled between
    // them and again after. Zeros and repeats are dropped: samples 0, 2, 2, 4 are kept as 2, 4.
    auto step = [&states] {
        Frame();
        const int32_t before = Lobby().GetState();
        Lobby().Update();
        for (int32_t state : {before, Lobby().GetState()}) {
            if (state != 0 && (states.empty() || states.back() != state)) {
                states.push_back(state);
            }
        }
    };
    KX_Menus::LoadPage(KX_MENUPAGE_MP_SS_PLAYERS);
    Frames(5);
    // The action is sent in the name of the player count page, so the lobby opens over it as it
    // does when a player chooses to go on.
    KX_Menus::SendMenuAction(KX_MENUACTION_GOTO_PAGE, KX_Menus::GetPage(KX_MENUPAGE_MP_SS_PLAYERS), nullptr,
                             KX_MENUPAGE_LOBBY);
    for (int i = 0; i < 12; ++i) {
        step();
    }
    // State 1 is missing from the list because initialising and entering happen within one
    // activation, between two samples.
    EXPECT_EQ(states, (std::vector<int32_t>{2, 4})) << "initialised (1) and entered (2) at activation";
    EXPECT_EQ(KX_Settings::s_uMaxNetPlayers, 2u);

    LobbyPage()->DoItemAction(KX_LobbyMenu::kItemStart);
    EXPECT_EQ(Lobby().GetState(), 5);
    // These frames do not update the lobby, so its countdown has not moved when the four updates
    // below begin. Three of them make 0.75 s and leave state 5; the fourth completes the second.
    EXPECT_TRUE(FramesUntil([] { return KX_Menus::s_xMessageBoxMenu.IsShown(); }, 8));
    EXPECT_EQ(std::u16string(KX_Menus::s_xMessageBoxMenu.m_pwszText), String(364));
    Lobby().Update();  // 0.25 s
    Lobby().Update();
    Lobby().Update();
    EXPECT_EQ(Lobby().GetState(), 5);
    Lobby().Update();  // 1 s
    EXPECT_EQ(Lobby().GetState(), 6);
    EXPECT_EQ(KX_Menus::s_uDelayedRequest, KX_Menus::kRequestStartGame) << "the start-game action (100)";
}

TEST_F(LobbyPages, LeavingALobbyInState4ReturnsToThePlayerCountPage) {
    Lobby().m_eState = KX_Lobby::LOBBY_STATE_IN_LOBBY;
    OpenLobby(false);
    LobbyPage()->DoItemAction(KX_LobbyMenu::kItemLeave);
    Frame();
    EXPECT_EQ(Lobby().GetState(), KX_Lobby::LOBBY_STATE_LEFT) << "left with reason 107";
    // What the game flow does as it disconnects.
    Lobby().Shutdown();
    // The test plays the game flow's part here: with the lobby shut down, the flag tells the page
    // that this is a departure.
    KX_LobbyMenu::s_xFlags |= KX_LobbyMenu::kFlagLeaving;
    EXPECT_TRUE(FramesUntil([] { return TopPage() == KX_MENUPAGE_MP_SS_PLAYERS; }));
    // The right page can be on top while layers above or below it are still closing, so the count
    // of layers is awaited separately.
    EXPECT_TRUE(FramesUntil([] { return Tavik_MenuSystem::GetNumCurrentLayers() == 1; }));
}

}  // namespace KX_LobbyMenu_test_scope
}  // namespace
