// The lobby page tests' set-up: the front end with the multiplayer pages, two local players, a few
// language strings the pages show, and the console's lobby object in a chosen state.
#pragma once

#include <gtest/gtest.h>

#include "engine/net/Tavik_Network.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/core/KX_Lobby.h"
#include "game/core/KX_MP_Scoring.h"
#include "game/menus/KX_LobbyMenu.h"
#include "game/menus/KX_MessageBoxMenu.h"
#include "game/menus/KX_WarningMenu.h"
#include "tests/game/menus/MenusTestSupport.h"
#include "tests/game/menus/MultiplayerTestSupport.h"

namespace lobby_test {

// Prepares the shared state that lobby page tests stand on and puts it back afterwards. SetUp
// fills the language table from the strings below, saves the network and connection settings,
// makes this console the host and then requests the menu groups. The helpers open the lobby or
// switch its tab and run frames until the wanted tab is on top and active. Much of the state is
// static, so TearDown closes the pages first and only then restores or frees what they may use.
struct TestString {
    uint32_t id;
    const char16_t* text;
};
inline constexpr TestString kStrings[] = {
    {59, u"Quit game"},  {65, u"Back"},      {299, u"Start"},        {323, u"Remove?"}, {364, u"Starting"},
    {365, u"Joined"},    {617, u"Left"},     {635, u"Won"},          {636, u"Lost"},    {637, u"Bonus"},
    {638, u"Lives"},     {639, u"Time"},     {955, u"No lives"},     {956, u"No time"}, {957, u"Reason 3"},
    {958, u"Reason 4"},  {459, u"Grenade"},  {460, u"Mine"},         {461, u"Flame"},   {462, u"Shock"},
    {208, u"Character"}, {306, u"Player"},   {443, u"Underslung"},   {316, u"min"},     {317, u"None"},
};

class LobbyPages : public menus_test::MenusTest {
protected:
    void SetUp() override {
        MenusTest::SetUp();
        // The table is indexed by string id, so its size must stay above the highest id in
        // kStrings, 958.
        ASSERT_TRUE(Tavik_LocalisedText::AllocateStringPtrArray(1100));
        for (const TestString& entry : kStrings) {
            Tavik_LocalisedText::AddString(entry.id, entry.text);
        }
        mp_test::ResetTable();
        // Saved before the lines below overwrite them, as other tests in the process share these
        // statics.
        m_bSavedServer = Tavik_Network::s_bServer;
        m_bSavedReady = Tavik_Network::s_bReadyForMessages;
        m_eSavedRequestedState = KX_Connection::s_eGameFlowRequestedState;
        m_eSavedConnectionState = KX_Connection::s_eConnectionState;
        m_bSavedIsServer = KX_Settings::s_bIsServer;
        // This console hosts the lobby, whatever an earlier test left.
        KX_Settings::s_bIsServer = true;
        Tavik_Network::s_bServer = true;
        KX_WarningMenu::s_bActive = false;
        KX_LobbyMenu::s_xFlags = 0;
        // Starts from a lobby that is shut down, so no session of an earlier test carries over.
        Lobby().Shutdown();
        KX_Settings::s_eGameType = 1;
        // The second player's controller is there: otherwise the missing-controller box covers the pages.
        m_pxSecondRemote = new Tavik_Wii_Controller(1);
        m_pxSecondRemote->m_uStatus = Tavik_Wii_Controller::STATUS_CONNECTED | Tavik_Wii_Controller::STATUS_NUNCHUK;
        // The player count is set before the groups are requested, so the pages are created for
        // two local players.
        KX_Settings::SetNumberOfLocalPlayers(2);
        KX_Menus::RequestMenuGroups(3);
    }
    void TearDown() override {
        menu_test::CloseEverything();
        Lobby().Shutdown();
        KX_LobbyMenu::s_xFlags = 0;
        KX_WarningMenu::s_bActive = false;
        KX_Game_Core::s_bIsInitialised = false;
        Tavik_Network::s_bServer = m_bSavedServer;
        KX_Settings::s_bIsServer = m_bSavedIsServer;
        Tavik_Network::s_bReadyForMessages = m_bSavedReady;
        KX_Connection::s_eGameFlowRequestedState = m_eSavedRequestedState;
        KX_Connection::s_eConnectionState = m_eSavedConnectionState;
        KX_MP_Scoring::Shutdown();
        KX_Settings::s_uNumberOfLocalPlayers = 1;
        delete m_pxSecondRemote;
        m_pxSecondRemote = nullptr;
        MenusTest::TearDown();
        // Freed after the base tear-down, so the strings outlast the menus. The pointer and the
        // size are reset together, or a later lookup could reach into the freed array.
        delete[] Tavik_LocalisedText::g_pwszLocalisedText;
        Tavik_LocalisedText::g_pwszLocalisedText = nullptr;
        Tavik_LocalisedText::g_uMaxStrings = 0;
    }

    static KX_Lobby& Lobby() { return *KX_Lobby::Platform_GetLobby(); }
    static KX_LobbyMenu* LobbyPage() { return static_cast<KX_LobbyMenu*>(KX_Menus::GetPage(KX_MENUPAGE_LOBBY)); }
    static const char16_t* String(int32_t id) { return Tavik_LocalisedText::GetString(id); }

    // Opens the lobby (over the player count page unless as the root page) and waits for its first tab.
    static void OpenLobby(bool asRoot) {
        // Coming from the player count page leaves a page beneath the lobby to go back to, whereas
        // as the root page it has none. An ASSERT that fails here leaves only this helper, so the
        // calling test runs on.
        if (!asRoot) {
            KX_Menus::LoadPage(KX_MENUPAGE_MP_SS_PLAYERS);
            ASSERT_TRUE(FramesUntil([] { return Tavik_MenuSystem::GetLayer(0)->m_ePhase == TAVIK_MENULAYER_ACTIVE; }));
            KX_Menus::SendMenuAction(KX_MENUACTION_GOTO_PAGE, KX_Menus::GetPage(KX_MENUPAGE_MP_SS_PLAYERS), nullptr,
                                     KX_MENUPAGE_LOBBY);
        } else {
            KX_Menus::LoadPage(KX_MENUPAGE_LOBBY);
        }
        ASSERT_TRUE(FramesUntil([] {
            // The page on top is the lobby's first tab, not the lobby page itself, which is why
            // the wait asks for the tab's id.
            return TopPage() == KX_MENUPAGE_LOBBY_MAIN_TAB &&
                   Tavik_MenuSystem::GetLayer(0)->m_ePhase == TAVIK_MENULAYER_ACTIVE;
        }));
    }
    // Shows the tab and waits until it is in.
    static void ShowTab(uint32_t tab) {
        LobbyPage()->JumpToTab(tab);
        ASSERT_TRUE(FramesUntil([tab] {
            // Relies on the tab pages having consecutive ids from the main tab on: tab 2 is
            // awaited as KX_MENUPAGE_LOBBY_MAIN_TAB + 2.
            return TopPage() == KX_MENUPAGE_LOBBY_MAIN_TAB + static_cast<int32_t>(tab) &&
                   Tavik_MenuSystem::GetLayer(0)->m_ePhase == TAVIK_MENULAYER_ACTIVE;
        }));
    }
    void PressBack() {
        // Held for exactly one frame; the caller has to run further frames to see the page change.
        m_xDevice.m_bBack = true;
        Frame();
        m_xDevice.m_bBack = false;
    }

    Tavik_Wii_Controller* m_pxSecondRemote = nullptr;
    bool m_bSavedServer = false;
    bool m_bSavedIsServer = true;
    bool m_bSavedReady = false;
    decltype(KX_Connection::s_eGameFlowRequestedState) m_eSavedRequestedState{};
    decltype(KX_Connection::s_eConnectionState) m_eSavedConnectionState{};
};

}  // namespace lobby_test
