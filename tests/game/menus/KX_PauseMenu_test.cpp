// The pages over play: the pause page's options by game type, pauser and host, what an accepted choice
// does, the back key, and the story game-over pages with their no-unpause flag.
#include "game/menus/KX_PauseMenu.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_Network.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/core/KX_GameRules.h"
#include "game/core/KX_LoadAndSave.h"
#include "game/menus/KX_ConfirmMenu.h"
#include "game/menus/KX_GameOverScreen.h"
#include "game/menus/KX_InGameMenus_System.h"
#include "game/menus/KX_WarningMenu.h"
#include "tests/game/menus/MenusTestSupport.h"

namespace {
namespace KX_PauseMenu_test_scope {

using menus_test::MenusTest;

// Opens the pages shown over play through the menu system and checks the state they leave in
// statics: labels, confirm kind, fade, delayed request and server messages. The fixture first puts
// those statics into a single-player, non-hosting, in-game state, and each test then changes the
// few it is about. Settings have to be in place before Open, because a page's options are built as
// it opens and emptied as it closes. The recording handler stores what the code under test sends
// to the server, so a test can check both a message and its absence.
std::vector<Tavik_Message> g_axServerMessages;
std::vector<uint8_t> g_aucFirstBytes;

bool RecordingServer(Tavik_Message* message) {
    g_axServerMessages.push_back(*message);
    // The first payload byte is read while the handler runs, so the tests never follow m_pData
    // afterwards. 0xFF stands for an empty or null payload, which keeps both vectors the same
    // length and lets one index serve both.
    g_aucFirstBytes.push_back(message->m_uSize > 0 && message->m_pData != nullptr ? message->m_pData[0] : 0xFF);
    return true;
}
// Accepts everything and records nothing. The options test also uses its address simply as a
// non-null server handler, which is what makes this console count as the host.
bool AnyMessage(Tavik_Message*) { return true; }

class InGamePages : public MenusTest {
protected:
    void SetUp() override {
        // The base fixture goes first here and last in TearDown, so the in-game state is set up
        // and undone while the base set-up is still in place.
        MenusTest::SetUp();
        // What the pages are opened under; TearDown puts each back as it was found.
        m_eSavedGameState = KX_Core::s_eGameState;
        m_eSavedPendingGameState = KX_Core::s_ePendingGameState;
        m_bSavedCheckPointIsLevelStart = KX_LoadAndSave::s_bCheckPointIsLevelStart;
        m_uSavedPauser = KX_Game_Core::s_uPauser;
        m_eSavedFadeType = KX_Game_Core::s_eCurrentFadeType;
        m_bSavedIsServer = KX_Settings::s_bIsServer;
        m_bSavedUseExternalNetwork = KX_Settings::s_bUseExternalNetwork;
        KX_Core::s_eGameState = KX_Core::GAME_STATE_INGAME;
        KX_Core::s_ePendingGameState = KX_Core::GAME_STATE_INGAME;
        KX_LoadAndSave::s_bCheckPointIsLevelStart = true;
        // A recognisable pauser ID: the end-of-game message is later expected to carry 999 as its
        // source.
        KX_Game_Core::s_uPauser = 999;
        KX_Game_Core::s_eCurrentFadeType = KX_FADE_NONE;
        KX_Settings::s_bIsServer = false;
        KX_Settings::s_bUseExternalNetwork = false;
        KX_WarningMenu::s_bActive = false;
        Tavik_Network::s_pfnProject_ServerMessageHandler = nullptr;
        KX_Menus::RequestMenuGroups(5);
        g_axServerMessages.clear();
        g_aucFirstBytes.clear();
    }
    void TearDown() override {
        // The network goes down before the handler is cleared and the pauser and host settings are
        // restored, so nothing recorded for a test is still attached when the base fixture tears
        // down.
        Tavik_Network::Shutdown();
        Tavik_Network::s_pfnProject_ServerMessageHandler = nullptr;
        KX_Game_Core::s_eCurrentFadeType = m_eSavedFadeType;
        KX_Game_Core::s_uPauser = m_uSavedPauser;
        KX_LoadAndSave::s_bCheckPointIsLevelStart = m_bSavedCheckPointIsLevelStart;
        KX_Settings::s_bUseExternalNetwork = m_bSavedUseExternalNetwork;
        KX_Settings::s_bIsServer = m_bSavedIsServer;
        KX_Core::s_eGameState = m_eSavedGameState;
        KX_Core::s_ePendingGameState = m_eSavedPendingGameState;
        // Unlike the saved values, the player count and the warning flag go back to fixed
        // defaults.
        KX_Settings::s_uNumberOfLocalPlayers = 1;
        KX_WarningMenu::s_bActive = false;
        MenusTest::TearDown();
    }

    // decltype keeps each saved copy in the static's own type, so it can be restored without a
    // cast.
    decltype(KX_Core::s_eGameState) m_eSavedGameState{};
    decltype(KX_Core::s_ePendingGameState) m_eSavedPendingGameState{};
    bool m_bSavedCheckPointIsLevelStart = true;
    decltype(KX_Game_Core::s_uPauser) m_uSavedPauser{};
    decltype(KX_Game_Core::s_eCurrentFadeType) m_eSavedFadeType{};
    bool m_bSavedIsServer = false;
    bool m_bSavedUseExternalNetwork = false;

    // Loads the backing page and then the wanted one, and steps frames until layer 0 is active, so
    // the caller sees a fully opened page. The cast is unchecked: Page must be the class
    // registered for pageId. EXPECT is used because gtest's ASSERT macros cannot be used in a
    // function that returns a value.
    template <typename Page>
    static Page* Open(int32_t pageId) {
        KX_Menus::LoadPage(KX_MENUPAGE_MENU_BACK);
        KX_Menus::LoadPage(pageId);
        EXPECT_TRUE(FramesUntil([] { return Tavik_MenuSystem::GetLayer(0)->m_ePhase == TAVIK_MENULAYER_ACTIVE; }));
        return static_cast<Page*>(KX_Menus::GetPage(pageId));
    }
    // Only the first m_uNumOptions entries are read, in display order, so a comparison checks
    // order and count as well as content.
    static std::vector<int32_t> Labels(const KX_StdMenu* page) {
        std::vector<int32_t> labels;
        for (uint32_t i = 0; i < page->m_uNumOptions; ++i) {
            labels.push_back(page->m_paxOptions[i].m_iStringId);
        }
        return labels;
    }
    static void Close() {
        menu_test::CloseEverything();
        Frames(2);
    }
};

// ---- Options ----------------------------------------------------------------------------------------------

TEST_F(InGamePages, PauseOptionsFollowTheGameThePauserAndTheHost) {
    struct Case {
        const char* name;
        int32_t gameType;
        uint32_t localPlayers;
        bool pauserIsThisConsole;
        bool hosting;
        bool checkpointAtStart;
        std::vector<int32_t> labels;
    };
    // Each row isolates a rule. Passing the level start adds 44 after 43 in the story. With the
    // same pauser and player count, hosting is what adds 43 and 921 to the client's list. A pauser
    // on another console loses 47 even when this one hosts.
    const Case cases[] = {
        {"story at the level start", 0, 1, true, false, true, {42, 43, 37, 58, 47}},
        {"story beyond the level start", 0, 1, true, false, false, {42, 43, 44, 37, 58, 47}},
        {"multiplayer host pausing", 1, 1, true, true, true, {42, 318, 43, 58, 921, 47}},
        {"two local players, another console's pauser", 1, 2, false, true, true, {42, 318, 58}},
        {"a client console's pauser", 1, 1, true, false, true, {42, 318, 58, 47}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KX_Settings::s_eGameType = c.gameType;
        KX_Settings::s_uNumberOfLocalPlayers = c.localPlayers;
        KX_LoadAndSave::s_bCheckPointIsLevelStart = c.checkpointAtStart;
        // Any value other than this console's client ID would do for the other pauser.
        KX_Game_Core::s_uPauser = c.pauserIsThisConsole ? Tavik_Network::GetClientID() : 12345u;
        Tavik_Network::s_pfnProject_ServerMessageHandler = c.hosting ? &AnyMessage : nullptr;
        auto* page = Open<KX_PauseMenu>(KX_MENUPAGE_PAUSE);
        EXPECT_EQ(Labels(page), c.labels);
        // Opening the page clears the confirm kind, so an earlier choice cannot be accepted by
        // mistake.
        EXPECT_EQ(KX_PauseMenu::s_uConfirmMenuItem, uint32_t{KX_PauseMenu::CONFIRM_NONE});
        Close();
        EXPECT_EQ(page->m_uNumOptions, 0u) << "emptied on leaving";
    }
}

TEST_F(InGamePages, TheCheatRowLeadsToTheCheatPageOnlyWithAnUnlockedCheatBeyondTheFirst) {
    struct Case {
        const char* name;
        bool profile;
        // The index of the one cheat to unlock, or -1 for none. Index 0 alone must not open the
        // cheat page.
        int32_t unlocked;
        bool leads;
    };
    const Case cases[] = {
        {"no profile", false, -1, false},
        {"nothing unlocked", true, -1, false},
        {"only the level-select cheat", true, 0, false},
        {"a cheat unlocked", true, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without profiles, otherwise an unlocked cheat could carry over from the
        // case before.
        KX_Settings::DeleteAllPlayerProfiles();
        if (c.profile) {
            auto* profile = new KX_PlayerProfile(0, false);
            if (c.unlocked >= 0) {
                profile->m_abCheatAvailable[c.unlocked] = true;
            }
            KX_Settings::SetPlayerProfile(profile, 0);
        }
        auto* page = Open<KX_PauseMenu>(KX_MENUPAGE_PAUSE);
        // Index 2 holds only at the level start, where the story list is 42, 43, 37. Beyond it the
        // checkpoint row takes that place and the cheats move to index 3.
        const KX_MenuOption& cheats = page->m_paxOptions[2];
        EXPECT_EQ(cheats.m_iStringId, KX_PauseMenu::kCheatsString);
        // The row is listed in every case; only whether it can be selected changes.
        EXPECT_EQ(cheats.IsSelectable(), c.leads);
        if (c.leads) {
            EXPECT_EQ(cheats.m_xAction.m_uType, uint32_t{KX_MENUACTION_GOTO_PAGE});
            EXPECT_EQ(cheats.m_xAction.m_uParameter, uint32_t{KX_MENUPAGE_CHEATS});
        }
        Close();
    }
}

// ---- Accepting -------------------------------------------------------------------------------------------

TEST_F(InGamePages, AnAcceptedChoiceFadesQuitsOrEndsTheGame) {
    struct Case {
        const char* name;
        int32_t gameType;
        bool externalNetwork;
        uint32_t kind;
        KX_FADE_TYPE fade;
        KX_FADE_ACTION fadeAction;
        uint32_t delayedRequest;
        bool endMessage;
    };
    // The first and last rows accept the same kind, yet the networked multiplayer game gets a
    // resume request instead of a fade. For rows without a fade the fade action is only a filler,
    // since the loop does not compare it.
    const Case cases[] = {
        {"restart the level", 0, false, KX_PauseMenu::CONFIRM_RESTART_LEVEL, KX_FADE_TYPE(1), KX_FADE_ACTION(2),
         KX_Menus::kRequestNone, false},
        {"restart from the checkpoint", 0, false, KX_PauseMenu::CONFIRM_RESTART_CHECKPOINT, KX_FADE_TYPE(1),
         KX_FADE_ACTION(3), KX_Menus::kRequestNone, false},
        {"quit", 0, false, KX_PauseMenu::CONFIRM_QUIT, KX_FADE_NONE, KX_FADE_ACTION(0),
         KX_Menus::kRequestQuitToFrontEnd, false},
        {"end the game", 0, false, KX_PauseMenu::CONFIRM_END_GAME, KX_FADE_NONE, KX_FADE_ACTION(0),
         KX_Menus::kRequestNone, true},
        {"restart over the external network", 1, true, KX_PauseMenu::CONFIRM_RESTART_LEVEL, KX_FADE_NONE,
         KX_FADE_ACTION(0), KX_Menus::kRequestResume, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Restarting the network for each case installs the recording handler afresh. Everything
        // an accepted choice can change is then reset, so a result can only come from the call
        // below.
        Tavik_Network::Shutdown();
        Tavik_Network::Initialise(false, true, RecordingServer, AnyMessage, 1, 8, 8, nullptr);
        g_axServerMessages.clear();
        g_aucFirstBytes.clear();
        KX_Settings::s_eGameType = c.gameType;
        KX_Settings::s_bUseExternalNetwork = c.externalNetwork;
        KX_Game_Core::s_eCurrentFadeType = KX_FADE_NONE;
        KX_Game_Core::s_eCurrentFadeAction = KX_FADE_ACTION(0);
        KX_Menus::s_uDelayedRequest = KX_Menus::kRequestNone;
        // Set to true beforehand so that the check after the call proves that accepting clears it,
        // whatever the kind.
        KX_Menus::s_bNoUnpauseOrObjectives = true;
        KX_PauseMenu::s_uConfirmMenuItem = c.kind;

        KX_PauseMenu::StaticAcceptSetting();

        EXPECT_FALSE(KX_Menus::s_bNoUnpauseOrObjectives);
        EXPECT_EQ(KX_Game_Core::s_eCurrentFadeType, c.fade);
        if (c.fade != KX_FADE_NONE) {
            EXPECT_EQ(KX_Game_Core::s_eCurrentFadeAction, c.fadeAction);
        }
        EXPECT_EQ(KX_Menus::s_uDelayedRequest, c.delayedRequest);
        if (c.endMessage) {
            ASSERT_EQ(g_axServerMessages.size(), 1u);
            EXPECT_EQ(g_axServerMessages[0].m_usID, KX_PauseMenu::kGameEndMessage);
            EXPECT_EQ(g_axServerMessages[0].m_uSize, 1u);
            EXPECT_EQ(g_aucFirstBytes[0], KX_PauseMenu::kEndedFromMenuReason);
            // The source is the pauser set in SetUp, not this console's client ID.
            EXPECT_EQ(g_axServerMessages[0].m_uSource, 999u);
        } else {
            EXPECT_TRUE(g_axServerMessages.empty());
        }
    }
    // The last case leaves the multiplayer type behind, and this fixture's TearDown does not reset
    // it.
    KX_Settings::s_eGameType = 0;
}

TEST_F(InGamePages, EndingTheGameWithoutMessagesSendsNothing) {
    Tavik_Network::Shutdown();
    // Without a message pool there is nothing to build the end message from; accepting must still
    // return true and leave no request behind.
    ASSERT_EQ(Tavik_Network::s_pxMessagePool, nullptr);
    KX_PauseMenu::s_uConfirmMenuItem = KX_PauseMenu::CONFIRM_END_GAME;
    KX_Menus::s_uDelayedRequest = KX_Menus::kRequestNone;
    EXPECT_TRUE(KX_PauseMenu::StaticAcceptSetting());
    EXPECT_TRUE(g_axServerMessages.empty());
    EXPECT_EQ(KX_Menus::s_uDelayedRequest, KX_Menus::kRequestNone);
}

TEST_F(InGamePages, AConfirmedOptionOpensTheConfirmPageWithItsKind) {
    // Beyond the level start the list is 42, 43, 44, and so on, which puts the checkpoint row at
    // index 2.
    KX_LoadAndSave::s_bCheckPointIsLevelStart = false;
    auto* page = Open<KX_PauseMenu>(KX_MENUPAGE_PAUSE);
    const KX_MenuOption& checkpoint = page->m_paxOptions[2];
    ASSERT_EQ(checkpoint.m_iStringId, KX_PauseMenu::kRestartCheckpointString);
    // Passes the option's own action straight to the menu system, as if it had been chosen,
    // without going through the input device. The kind is set at once, while the confirm page
    // needs some frames to reach the top.
    Tavik_MenuSystem::HandleMessage(&checkpoint.m_xAction, page);
    EXPECT_EQ(KX_PauseMenu::s_uConfirmMenuItem, uint32_t{KX_PauseMenu::CONFIRM_RESTART_CHECKPOINT});
    EXPECT_TRUE(FramesUntil([] { return TopPage() == KX_MENUPAGE_CONFIRM; }));
    // No goes back to the pause page.
    page->RejectSettings();
    EXPECT_TRUE(FramesUntil([] { return TopPage() == KX_MENUPAGE_PAUSE; }));
}

TEST_F(InGamePages, BackPlaysTheBackSoundAndReturnsToTheGame) {
    auto* page = Open<KX_PauseMenu>(KX_MENUPAGE_PAUSE);
    EXPECT_EQ(page->m_pxBackAction, &g_xReturnToGame);
    // Back is held for exactly one frame. The resume request is there right after it, but the
    // layers take further frames to go.
    m_xDevice.m_bBack = true;
    Frame();
    m_xDevice.m_bBack = false;
    EXPECT_EQ(KX_Menus::s_uDelayedRequest, KX_Menus::kRequestResume);
    EXPECT_TRUE(FramesUntil([] { return !Tavik_MenuSystem::IsAnyCurrentLayers(); }));
}

// ---- Game over ----------------------------------------------------------------------------------------------

TEST_F(InGamePages, GameOverRestartsAtOnceAtTheLevelStartAndAsksBeyondIt) {
    auto* page = Open<KX_GameOverScreen>(KX_MENUPAGE_CAMPAIGN_FAILED);
    EXPECT_EQ(Labels(page), (std::vector<int32_t>{43, 47}));
    EXPECT_TRUE(KX_Menus::s_bNoUnpauseOrObjectives) << "set on activation";
    // At the level start there is no later progress to lose, so the restart fade begins within
    // this call and no confirm page is needed.
    page->DoItemAction(KX_GameOverScreen::ITEM_RESTART_LEVEL);
    EXPECT_EQ(KX_Game_Core::s_eCurrentFadeType, KX_FADE_TYPE(1));
    EXPECT_EQ(KX_Game_Core::s_eCurrentFadeAction, KX_FADE_ACTION(2));
    Close();
    EXPECT_FALSE(KX_Menus::s_bNoUnpauseOrObjectives) << "cleared on leaving";

    // The first half left a restart fade running; without this reset the check that the page asks
    // first would fail.
    KX_Game_Core::s_eCurrentFadeType = KX_FADE_NONE;
    KX_LoadAndSave::s_bCheckPointIsLevelStart = false;
    page = Open<KX_GameOverScreen>(KX_MENUPAGE_CAMPAIGN_DEATH);
    EXPECT_EQ(Labels(page), (std::vector<int32_t>{44, 43, 47}));
    page->DoItemAction(KX_GameOverScreen::ITEM_RESTART_LEVEL);
    EXPECT_EQ(KX_Game_Core::s_eCurrentFadeType, KX_FADE_NONE) << "asks first";
    EXPECT_EQ(KX_PauseMenu::s_uConfirmMenuItem, uint32_t{KX_PauseMenu::CONFIRM_RESTART_LEVEL});
    EXPECT_TRUE(FramesUntil([] { return TopPage() == KX_MENUPAGE_CONFIRM; }));
    auto* confirm = static_cast<KX_ConfirmMenu*>(KX_Menus::GetPage(KX_MENUPAGE_CONFIRM));
    EXPECT_EQ(confirm->m_pwszSecondText, Tavik_LocalisedText::GetString(890));
    // Called on the death page although the confirm page is on top. Restarting from the checkpoint
    // fades at once, unlike restarting the level from here.
    page->DoItemAction(KX_GameOverScreen::ITEM_RESTART_CHECKPOINT);
    EXPECT_EQ(KX_Game_Core::s_eCurrentFadeType, KX_FADE_TYPE(1));
    EXPECT_EQ(KX_Game_Core::s_eCurrentFadeAction, KX_FADE_ACTION(3));
}

TEST_F(InGamePages, AWarningDialogSwallowsTheGameOverPagesInput) {
    auto* page = Open<KX_GameOverScreen>(KX_MENUPAGE_CAMPAIGN_DEATH);
    KX_WarningMenu::s_bActive = true;
    m_xDevice.m_xVector = Tavik_Vector_2(0.0f, 1.0f);
    // Noted before the input is handled. The push on the stick must leave the selection alone, and
    // the true result means the input was consumed and not passed on.
    const Tavik_MenuElement* selected = page->m_apxSelectedElement[0];
    EXPECT_TRUE(page->HandleControllerInput(0));
    EXPECT_EQ(page->m_apxSelectedElement[0], selected);
    m_xDevice.m_xVector = Tavik_Vector_2();
}

}  // namespace KX_PauseMenu_test_scope
}  // namespace
