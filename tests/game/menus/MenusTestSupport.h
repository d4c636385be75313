// The front-end driver under test: the engine's menu system with a scripted input device and the game's
// action hook, quarter-second frames (a page's one-second transition takes four frames), one local
// player whose Wii Remote and Nunchuk are present, and no profile.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Tavik_ProjectHooks.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/input/Tavik_Cursor.h"
#include "engine/menu/Tavik_MenuSystem.h"
#include "engine/net/Tavik_Network.h"
#include "engine/platform/Tavik_Wii_Controller.h"
#include "game/core/KX_Connection.h"
#include "game/core/KX_Core.h"
#include "game/core/KX_Game_Core.h"
#include "game/core/KX_PlayerProfile.h"
#include "game/core/KX_ProfileSystem.h"
#include "game/core/KX_Settings.h"
#include "game/menus/KX_InitialMenu.h"
#include "game/menus/KX_Menus.h"
#include "game/menus/KX_OptionsMenu.h"
#include "game/menus/KX_ProfilePage.h"
#include "game/menus/KX_StdMenuBase.h"
#include "tests/engine/menu/MenuTestSupport.h"

extern float g_fDisconnectTimer;
extern float g_fReconnectTimer;
extern int32_t g_iMissingControllerMessage;

namespace menus_test {

constexpr float kFrameTime = 0.25f;

// The demo disc's languages: the name a report uses and the language the console's start-up asks for.
struct DiscLanguage {
    const char* name;
    int32_t game;
};
inline constexpr DiscLanguage kDiscLanguages[] = {{"american", 6}, {"french", 1}, {"spanish", 4}};

class MenusTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_xHooks->pfnProject_Initialise = [] { return true; };
        Tavik_MenuInputDevice* const devices[] = {&m_xDevice};
        Tavik_MenuSystem::SetInputDevices(devices, 1);
        Tavik_MenuLayer::s_fTransitionTime = 1.0f;
        ResetDriver();
        KX_Core::s_eGameState = KX_Core::GAME_STATE_FRONTEND;
        KX_Core::s_ePendingGameState = KX_Core::GAME_STATE_FRONTEND;
        KX_Core::s_bReadyToQuit = false;
        KX_Settings::s_eGameType = 0;
        KX_Settings::s_uLevel = 0;
        KX_Settings::s_uNumberOfLocalPlayers = 1;
        KX_Settings::DeleteAllPlayerProfiles();
        KX_ProfileSystem::s_bLoadSaveDisabled = true;
        KX_Game_Core::s_bExitGameRequested = false;
        KX_Game_Core::s_eLevelStatus = 0;
        KX_Connection::s_iTerminationReason = 0;
        Tavik_Cursor::SetCursorOffscreen(false);
        m_pxRemote = new Tavik_Wii_Controller(0);
        SetRemote(true, true);
        m_bNetworkWasUp = Tavik_Network::s_pxMessagePool != nullptr;
        m_fSavedClock = Tavik_Timers::s_fLocalUnscaledTime;
        ASSERT_TRUE(Tavik_MenuSystem::Initialise());
        SetFrameTime();
    }

    void TearDown() override {
        menu_test::CloseEverything();
        KX_Settings::s_eGameType = 0;
        KX_Menus::RequestMenuGroups(0);
        Tavik_MenuSystem::Shutdown();
        Tavik_MenuSystem::SetInputDevices(nullptr, 0);
        delete m_pxRemote;
        KX_Settings::DeleteAllPlayerProfiles();
        ResetDriver();
        KX_Core::s_eGameState = KX_Core::GAME_STATE_VOID;
        KX_Core::s_ePendingGameState = KX_Core::GAME_STATE_VOID;
        Tavik_Cursor::SetCursorOffscreen(false);
        // The menu world behind the front end brings up a local network; a later test finds it down, as
        // this one did. Whether messages were being taken stays as the test left it.
        if (!m_bNetworkWasUp && Tavik_Network::s_pxMessagePool != nullptr) {
            const bool ready = Tavik_Network::s_bReadyForMessages;
            Tavik_Network::Shutdown();
            Tavik_Network::s_bReadyForMessages = ready;
        }
        // The frames ran the menu clock on: a later test finds it where this one did.
        Tavik_Timers::s_fLocalUnscaledTime = m_fSavedClock;
    }

    static void ResetDriver() {
        KX_Menus::s_uCurrentMenus = 0;
        KX_Menus::s_uNextMenuInSequence = 0;
        KX_Menus::s_uDelayedRequest = 0;
        KX_Menus::s_uDelayedRequest2 = 0;
        KX_Menus::s_bReadyToQuit = false;
        KX_Menus::s_bShouldStartGame = false;
        KX_Menus::s_bLoadingFrontend = false;
        KX_Menus::s_bHasShownLegalScreen = false;
        KX_Menus::s_bDisplayingLogos = false;
        KX_Menus::s_bDisplayingLogoFMVs = false;
        KX_Menus::s_bNoUnpauseOrObjectives = false;
        KX_Menus::s_bEnableAttractMode = false;
        KX_Menus::s_fAttractTimer = 0.0f;
        KX_Menus::s_uPlayerInControl = 0;
        KX_StdMenuBase::s_bChanged = false;
        KX_InitialMenu::s_eNextPage = KX_MENUPAGE_MAIN;
        KX_ProfilePage::s_eMode = 0;
        KX_ProfilePage::s_pxReturnAction = nullptr;
        g_fDisconnectTimer = 0.0f;
        g_fReconnectTimer = 0.0f;
        g_iMissingControllerMessage = -1;
    }

    static void SetFrameTime() {
        Tavik_Timers::s_fFrameTime = kFrameTime;
        Tavik_Timers::s_fActualFrameTime = kFrameTime;
    }

    void SetRemote(bool connected, bool nunchuk) {
        m_pxRemote->m_uStatus = (connected ? Tavik_Wii_Controller::STATUS_CONNECTED : 0u) |
                                (nunchuk ? Tavik_Wii_Controller::STATUS_NUNCHUK : 0u);
    }

    // One pass of the driver.
    static bool Frame() {
        SetFrameTime();
        Tavik_Timers::s_fLocalUnscaledTime += kFrameTime;
        return KX_Menus::Update();
    }
    static void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            Frame();
        }
    }
    // Runs passes until the condition holds; false when it does not within the limit.
    template <typename Condition>
    static bool FramesUntil(Condition condition, int limit = 200) {
        for (int i = 0; i < limit; ++i) {
            if (condition()) {
                return true;
            }
            Frame();
        }
        return condition();
    }

    static int32_t TopPage() { return KX_Menus::GetPageID(Tavik_MenuSystem::GetLayer(0)); }

    // Runs the driver until the page is the top layer and fully in, then two passes more.
    static bool Settle(int32_t pageId) {
        const bool reached = FramesUntil([pageId] {
            return TopPage() == pageId && Tavik_MenuSystem::GetLayer(0)->m_ePhase == TAVIK_MENULAYER_ACTIVE;
        });
        Frames(2);
        return reached && TopPage() == pageId;
    }

    // The language's texts, loaded as the game's start-up loads them.
    static void LoadLanguage(const DiscLanguage& language) {
        KX_OptionsMenu::ChangeLanguage(language.game);
        KX_OptionsMenu::LoadOtherLanguageFiles();
    }

    // The current pages bottom to top by id.
    static std::vector<int32_t> Stack() {
        std::vector<int32_t> pages;
        for (auto* node = Tavik_MenuSystem::s_apxCurrentLayers.GetHead(); node != nullptr; node = node->m_pxNext) {
            pages.push_back(KX_Menus::GetPageID(node->m_xData));
        }
        return pages;
    }

    static bool RunAction(uint32_t type, Tavik_MenuLayer* caller = nullptr, uint32_t parameter = 0,
                          Tavik_MenuLayer* target = nullptr) {
        Tavik_MenuAction action;
        action.m_uType = type;
        action.m_uParameter = parameter;
        action.m_pxTarget = target;
        return Tavik_MenuSystem::HandleMessage(&action, caller);
    }

    // Runs the start-up sequence from the beginning to the main menu.
    static void ReachMainMenu() {
        KX_Menus::HandleFrontendLoadSequence(KX_MENUPAGE_NONE);
        ASSERT_TRUE(FramesUntil([] {
            return TopPage() == KX_MENUPAGE_MAIN &&
                   Tavik_MenuSystem::GetLayer(0)->m_ePhase == TAVIK_MENULAYER_ACTIVE &&
                   Tavik_MenuSystem::GetNumCurrentLayers() == 2;
        }));
    }

    Tavik_ProjectHooksOverride<Tavik_MenuSystem::ProjectHooks> m_xHooks{Tavik_MenuSystem::s_xProjectHooks};
    menu_test::ScriptedDevice m_xDevice;
    Tavik_Wii_Controller* m_pxRemote = nullptr;
    bool m_bNetworkWasUp = false;
    float m_fSavedClock = 0.0f;
};

}  // namespace menus_test
