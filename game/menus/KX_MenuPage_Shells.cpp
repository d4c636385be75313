#include "game/menus/KX_MenuPage_Shells.h"

#include <cstdio>
#include <new>

#include "engine/core/Tavik_Timers.h"
#include "engine/input/Tavik_UserInput.h"
#include "engine/menu/Tavik_MenuSystem.h"
#include "engine/render/Tavik_Render.h"
#include "engine/render/Tavik_Viewport.h"
#include "engine/text/Tavik_Font_System.h"
#include "game/core/KX_Connection.h"
#include "game/core/KX_Core.h"
#include "game/core/KX_ProfileSystem.h"
#include "game/core/KX_Settings.h"
#include "game/menus/KX_AudioMenu.h"
#include "game/menus/KX_ConfirmMenu.h"
#include "game/menus/KX_ConsoleTextEntry.h"
#include "game/menus/KX_Menus.h"
#include "game/menus/KX_OptionsMenu.h"
#include "game/menus/KX_PlayerSettingsMenu.h"
#include "game/menus/KX_StdMenu.h"
#include "game/menus/KX_VideoSettingsMenu.h"
#include "game/menus/KX_WarningMenu.h"

namespace {

constexpr uint32_t kTitleColour = 0xFFFFFFFFu;
constexpr uint32_t kTextColour = 0xFFCCCCCCu;
// Screen fractions, centred on x.
constexpr uint32_t kCentredFormat = Tavik_Font_System::FORMAT_SCREEN_FRACTIONS | Tavik_Font_System::FORMAT_CENTRE_X;
constexpr float kTitleY = 0.12f;
constexpr float kFirstButtonY = 0.35f;
constexpr float kButtonStep = 0.08f;
constexpr float kBackButtonY = 0.85f;

uint32_t WithLayerAlpha(uint32_t colour, float alpha) { return Tavik_MultiplyAlphaValue(colour, alpha); }

// Pages' own titles (narrow) and localised texts (wide) alike, in the menu font.
template <typename Character>
void PrintCentred(const Character* text, float y, uint32_t colour) {
    if (text == nullptr) {
        return;
    }
    Tavik_Font_System::SetFont(KX_Menus::GetFontHandle(KX_FONT_MAIN));
    // Localised texts are printed as they stand, never as formats.
    Tavik_Font_System::Print(0.5f, y, KX_Menus::GetFontScale(), colour, kCentredFormat, text);
}

}  // namespace

// ---- KX_MenuPage_Shell ---------------------------------------------------------------------------------

KX_MenuPage_Shell::KX_MenuPage_Shell(int32_t pageId, const char* name) : m_iPageID(pageId), m_pszName(name) {
    std::snprintf(m_szTitle, sizeof m_szTitle, "%s (page %d)", name, static_cast<int>(pageId));
    KX_Menus::RegisterPage(pageId, this);
}

KX_MenuPage_Shell::~KX_MenuPage_Shell() {
    for (Tavik_MenuElement_Text*& button : m_apxButtons) {
        delete button;
        button = nullptr;
    }
    KX_Menus::UnregisterPage(this);
}

bool KX_MenuPage_Shell::Render() {
    PrintCentred(m_szTitle, kTitleY, WithLayerAlpha(kTitleColour, m_fAlpha));
    return Tavik_MenuLayer::Render();
}

bool KX_MenuPage_Shell::AddButton(const char* label, const Tavik_MenuAction* action) {
    if (m_uNumButtons >= kMaxButtons) {
        return false;
    }
    Tavik_MenuElement_Text* button = new (std::nothrow) Tavik_MenuElement_Text(this);
    if (button == nullptr) {
        return false;
    }
    button->SetText(label);
    button->SetCentrePos(Tavik_Vector_2(0.5f, kFirstButtonY + kButtonStep * static_cast<float>(m_uNumButtons)));
    button->SetClickAction(action);
    m_apxButtons[m_uNumButtons++] = button;
    return true;
}

void KX_MenuPage_Shell::AddBackButton() {
    if (AddButton("Back", &KX_Menus::s_xBackAction)) {
        m_apxButtons[m_uNumButtons - 1]->SetCentrePos(Tavik_Vector_2(0.5f, kBackButtonY));
    }
}

Tavik_MenuElement_Text* KX_MenuPage_Shell::GetButton(uint32_t index) {
    return index < m_uNumButtons ? m_apxButtons[index] : nullptr;
}

// ---- KX_LogoLayer ------------------------------------------------------------------------------------------

KX_LogoLayer::KX_LogoLayer() : KX_MenuPage_Shell(KX_MENUPAGE_LOGO, "KX_LogoLayer") {}

bool KX_LogoLayer::OnActivate() {
    KX_Menus::s_bDisplayingLogos = true;
    KX_Menus::s_bDisplayingLogoFMVs = false;
    m_fTimer = 0.0f;
    Tavik_MenuSystem::s_bRenderInputDevices = false;
    return KX_MenuPage_Shell::OnActivate();
}

bool KX_LogoLayer::OnDeactivate() {
    KX_Menus::s_bDisplayingLogos = false;
    KX_Menus::s_bDisplayingLogoFMVs = false;
    Tavik_MenuSystem::s_bRenderInputDevices = true;
    return KX_MenuPage_Shell::OnDeactivate();
}

bool KX_LogoLayer::Update() {
    const bool result = KX_MenuPage_Shell::Update();
    if (m_ePhase == TAVIK_MENULAYER_CLOSED) {
        return result;
    }
    if (m_ePhase != TAVIK_MENULAYER_TRANSITION_IN && Platform_IsDrawingAllowed()) {
        m_fTimer += Tavik_Timers::s_fFrameTime;
    }
    if (m_fTimer > kSkipAfter && Tavik_UserInput::DebouncedHasAnyKeyBeenPressed()) {
        m_fTimer = kShowTime + 1.0f;
    }
    if (m_fTimer > kShowTime) {
        // Closed at once, without a transition: the sequence's next page takes over.
        m_ePhase = TAVIK_MENULAYER_CLOSED;
        KX_Menus::HandleFrontendLoadSequence(KX_MENUPAGE_NONE);
    }
    return result;
}

bool KX_LogoLayer::Render() {
    KX_Menus::DrawBlankBackground(1.0f);
    return KX_MenuPage_Shell::Render();
}

// ---- KX_MenuBackLayer ------------------------------------------------------------------------------------

bool KX_MenuBackLayer::s_bCutsceneStarted = false;

KX_MenuBackLayer::KX_MenuBackLayer() : KX_MenuPage_Shell(KX_MENUPAGE_MENU_BACK, "KX_MenuBackLayer") {}

bool KX_MenuBackLayer::ShouldShowCutsceneBackground() {
    if (KX_Menus::Platform_AllowDebugMenus() && KX_Menu_DbgSkipProfile::s_eSkipSetting == 1) {
        return false;
    }
    if (KX_Core::s_eGameState != KX_Core::GAME_STATE_INGAME) {
        return true;
    }
    return KX_Core::s_ePendingGameState != KX_Core::GAME_STATE_INGAME && !KX_Connection::QuitToLobbyRequested();
}

void KX_MenuBackLayer::StartMenuCutscene() {}

bool KX_MenuBackLayer::Render() {
    if (KX_Core::s_eGameState == KX_Core::GAME_STATE_INGAME) {
        // Under the pause pages the game darkens as the page fades in.
        KX_Menus::DrawBlankBackground(0.5f * m_fAlpha);
        return true;
    }
    KX_Menus::DrawBlankBackground(1.0f);
    PrintCentred(m_szTitle, 0.95f, WithLayerAlpha(0xFF606060u, m_fAlpha));
    return true;
}

// ---- KX_InitialMenu -----------------------------------------------------------------------------------------

int32_t KX_InitialMenu::s_eNextPage = KX_MENUPAGE_MAIN;

KX_InitialMenu::KX_InitialMenu() : KX_MenuPage_Shell(KX_MENUPAGE_INITIAL, "KX_InitialMenu") {
    m_pxBackAction = nullptr;
}

bool KX_InitialMenu::Update() {
    if (m_ePhase == TAVIK_MENULAYER_ACTIVE && Tavik_MenuSystem::GetIsTopLayer(this)) {
        // Nothing to wait for on this console: hand over to the next page at once.
        m_ePhase = TAVIK_MENULAYER_CLOSED;
        const int32_t nextPage = s_eNextPage;
        s_eNextPage = KX_MENUPAGE_MAIN;
        KX_Menus::HandleFrontendLoadSequence(nextPage);
        return true;
    }
    return KX_MenuPage_Shell::Update();
}

// ---- KX_Menu_Main -------------------------------------------------------------------------------------------

namespace {

enum MainMenuItem : uint32_t {
    MAIN_ITEM_MULTIPLAYER = 0,
    MAIN_ITEM_SINGLE_PLAYER = 1,
    MAIN_ITEM_CONFIRM = 2,
    MAIN_ITEM_ATTRACT = 3,
};

Tavik_MenuAction g_axMainMenuActions[] = {
    {.m_uType = TAVIK_MENUACTION_ITEM_ACTION, .m_uParameter = MAIN_ITEM_SINGLE_PLAYER},
    {.m_uType = TAVIK_MENUACTION_ITEM_ACTION, .m_uParameter = MAIN_ITEM_MULTIPLAYER},
    {.m_uType = KX_MENUACTION_GOTO_PAGE, .m_uParameter = KX_MENUPAGE_OPTIONS},
    {.m_uType = KX_MENUACTION_GOTO_PAGE, .m_uParameter = KX_MENUPAGE_PROFILES},
    {.m_uType = KX_MENUACTION_GOTO_PAGE, .m_uParameter = KX_MENUPAGE_EXTRAS},
};

}  // namespace

KX_Menu_Main::KX_Menu_Main() : KX_MenuPage_Shell(KX_MENUPAGE_MAIN, "KX_Menu_Main") {
    // The main menu never goes back.
    m_pxBackAction = &m_xDoNothingAction;
}

bool KX_Menu_Main::OnActivate() {
    KX_Settings::SetNumberOfLocalPlayers(1);
    KX_Settings::s_bUseExternalNetwork = false;
    for (Tavik_MenuElement_Text*& button : m_apxButtons) {
        delete button;
        button = nullptr;
    }
    m_uNumButtons = 0;
    AddButton("Single player", &g_axMainMenuActions[0]);
    AddButton("Multiplayer", &g_axMainMenuActions[1]);
    AddButton("Options", &g_axMainMenuActions[2]);
    if (!KX_ProfileSystem::s_bLoadSaveDisabled) {
        AddButton("Profiles", &g_axMainMenuActions[3]);
    }
    AddButton("Extras", &g_axMainMenuActions[4]);
    return KX_MenuPage_Shell::OnActivate();
}

bool KX_Menu_Main::OnDeactivate() {
    KX_Menus::s_bEnableAttractMode = false;
    const bool result = KX_MenuPage_Shell::OnDeactivate();
    // The buttons are made afresh on each activation; no device may keep one selected.
    for (Tavik_MenuElement*& selected : m_apxSelectedElement) {
        selected = nullptr;
    }
    for (Tavik_MenuElement_Text*& button : m_apxButtons) {
        delete button;
        button = nullptr;
    }
    m_uNumButtons = 0;
    return result;
}

bool KX_Menu_Main::Update() {
    KX_Menus::s_bEnableAttractMode = true;
    return KX_MenuPage_Shell::Update();
}

bool KX_Menu_Main::DoItemAction(uint32_t item) {
    switch (item) {
        case MAIN_ITEM_MULTIPLAYER: {
            KX_Settings::s_eGameType = 1;
            KX_Settings::s_bOnlineGame = false;
            KX_Core::Platform_BeginOnline();
            static const Tavik_MenuAction s_xGoto{.m_uType = KX_MENUACTION_GOTO_PAGE,
                                                  .m_uParameter = KX_MENUPAGE_MP_SS_PLAYERS};
            return Tavik_MenuSystem::HandleMessage(&s_xGoto, this);
        }
        case MAIN_ITEM_SINGLE_PLAYER: {
            KX_Settings::s_bUseExternalNetwork = false;
            KX_Settings::s_bIsServer = true;
            KX_Settings::s_eGameType = 0;
            static const Tavik_MenuAction s_xGoto{.m_uType = KX_MENUACTION_GOTO_PAGE,
                                                  .m_uParameter = KX_MENUPAGE_SINGLE_PLAYER};
            return Tavik_MenuSystem::HandleMessage(&s_xGoto, this);
        }
        case MAIN_ITEM_ATTRACT:
            KX_Menus::PlayAttractFMV();
            return true;
        default:
            return false;
    }
}

// ---- Pages with a few buttons ----------------------------------------------------------------------------

namespace {
const Tavik_MenuAction g_xStartGameAction{.m_uType = KX_MENUACTION_START_GAME};
const Tavik_MenuAction g_xResumeAction{.m_uType = KX_MENUACTION_RESUME};
const Tavik_MenuAction g_xQuitToFrontEndAction{.m_uType = KX_MENUACTION_QUIT_TO_FRONTEND};
}  // namespace

KX_SinglePlayerMenu::KX_SinglePlayerMenu() : KX_MenuPage_Shell(KX_MENUPAGE_SINGLE_PLAYER, "KX_SinglePlayerMenu") {
    AddButton("Start game", &g_xStartGameAction);
    AddBackButton();
}

KX_PauseMenu::KX_PauseMenu() : KX_MenuPage_Shell(KX_MENUPAGE_PAUSE, "KX_PauseMenu") {
    AddButton("Resume", &g_xResumeAction);
    AddButton("Quit to the front end", &g_xQuitToFrontEndAction);
}

// ---- KX_ProfilePage -----------------------------------------------------------------------------------------

int32_t KX_ProfilePage::s_eMode = 0;
int32_t KX_ProfilePage::s_ePhase = 0;
int32_t KX_ProfilePage::s_iNextTitle = -1;
const Tavik_MenuAction* KX_ProfilePage::s_pxReturnAction = nullptr;
bool KX_ProfilePage::s_bFirstProfileLoaded = false;
char16_t KX_ProfilePage::s_wszTempName[16] = {};
uint32_t KX_ProfilePage::s_uSelectedProfile = 0;

namespace {

// The profile page's phase that runs its return action.
constexpr int32_t kProfilePhaseReturn = 15;
// The name of the default profile when the language files give none: a stored profile needs a name.
constexpr const char16_t* kFallbackProfileName = u"Player";

void CopyName(char16_t* destination, const char16_t* source) {
    uint32_t index = 0;
    if (source != nullptr) {
        for (; index + 1 < KX_PlayerProfile::kNameLength && source[index] != 0; ++index) {
            destination[index] = source[index];
        }
    }
    for (; index < KX_PlayerProfile::kNameLength; ++index) {
        destination[index] = 0;
    }
}

}  // namespace

KX_ProfilePage::KX_ProfilePage() : KX_MenuPage_Shell(KX_MENUPAGE_PROFILE, "KX_ProfilePage") { AddBackButton(); }

bool KX_ProfilePage::Update() {
    if (s_eMode == kModeCreate && s_ePhase == kPhaseStart && m_ePhase == TAVIK_MENULAYER_ACTIVE &&
        Tavik_MenuSystem::GetIsTopLayer(this)) {
        RunStartUpStep();
        return true;
    }
    return KX_MenuPage_Shell::Update();
}

bool KX_ProfilePage::RunStartUpStep() {
    // The list is read from the file once; a damaged file opens its error page, under which this page
    // waits until the player has deleted the file or chosen to go on without saving.
    if (!KX_ProfileSystem::s_bLoadSaveDisabled && !KX_ProfileSystem::s_bProfileListRead) {
        KX_ProfileSystem::Platform_GetProfileList(true);
        if (!KX_ProfileSystem::s_bProfileListRead && !KX_ProfileSystem::s_bLoadSaveDisabled) {
            return false;
        }
    }
    if (!KX_ProfileSystem::s_bLoadSaveDisabled && KX_ProfileSystem::s_uNumProfiles > 0) {
        KX_ProfileSystem::Platform_LoadProfile(0, 0);
        KX_PlayerProfile* const profile = KX_Settings::GetPlayerProfile(0);
        if (profile != nullptr) {
            profile->RestoreSettings(0, true);
            profile->m_bChanged = false;
            CopyName(s_wszTempName, profile->GetName());
        }
        s_uSelectedProfile = 0;
        KX_Connection::Log(2, u"Profile page: the first stored profile is the profile of slot 0");
    } else {
        // No room opens an error page and switches saving off; the default profile is made once the
        // player has seen it.
        if (!KX_ProfileSystem::s_bLoadSaveDisabled && !KX_ProfileSystem::Platform_IsEnoughSaveSpaceFree()) {
            return false;
        }
        const KX_PlayerProfile defaults(0, false);
        CopyName(s_wszTempName, defaults.GetName()[0] != 0 ? defaults.GetName() : kFallbackProfileName);
        KX_ProfileSystem::CreateDefaultProfile(this, 0);
        if (KX_ProfileSystem::s_bLoadSaveDisabled) {
            KX_Connection::Log(2, u"Profile page: a default profile for slot 0; saving is off");
        } else if (KX_ProfileSystem::Platform_SaveProfile(0, false)) {
            KX_Connection::Log(2, u"Profile page: a default profile for slot 0, stored");
        } else {
            KX_Connection::Log(2, u"Profile page: a default profile for slot 0; storing it failed");
        }
    }
    s_bFirstProfileLoaded = true;
    s_ePhase = kProfilePhaseReturn;
    if (s_pxReturnAction != nullptr) {
        const bool soundsWereEnabled = KX_Menus::s_bMenuSoundsEnabled;
        KX_Menus::s_bMenuSoundsEnabled = false;
        Tavik_MenuSystem::HandleMessage(s_pxReturnAction, this);
        KX_Menus::s_bMenuSoundsEnabled = soundsWereEnabled;
    }
    s_ePhase = kPhaseFinished;
    return true;
}

// ---- Debug and error pages ----------------------------------------------------------------------------------------

int32_t KX_Menu_DbgSkipProfile::s_eSkipSetting = 0;

namespace {

enum WiiErrorItem : uint32_t {
    WII_ERROR_ITEM_DELETE = 0,
    WII_ERROR_ITEM_GO_ON = 1,
};

const Tavik_MenuAction g_axWiiErrorActions[] = {
    {.m_uType = TAVIK_MENUACTION_ITEM_ACTION, .m_uParameter = WII_ERROR_ITEM_DELETE},
    {.m_uType = TAVIK_MENUACTION_ITEM_ACTION, .m_uParameter = WII_ERROR_ITEM_GO_ON},
};

}  // namespace

KX_Menu_Wii_Error::KX_Menu_Wii_Error(int32_t pageId) : KX_MenuPage_Shell(pageId, "KX_Menu_Wii_Error") {
    if (pageId == KX_MENUPAGE_WII_ERROR_A) {
        AddButton("Delete the profiles", &g_axWiiErrorActions[WII_ERROR_ITEM_DELETE]);
    }
    AddButton("Continue without saving", &g_axWiiErrorActions[WII_ERROR_ITEM_GO_ON]);
}

bool KX_Menu_Wii_Error::DoItemAction(uint32_t item) {
    switch (item) {
        case WII_ERROR_ITEM_DELETE:
            KX_ProfileSystem::Platform_DeleteOldProfiles();
            break;
        case WII_ERROR_ITEM_GO_ON:
            KX_ProfileSystem::s_bLoadSaveDisabled = true;
            break;
        default:
            return KX_MenuPage_Shell::DoItemAction(item);
    }
    static const Tavik_MenuAction s_xBack{.m_uType = TAVIK_MENUACTION_BACK};
    return Tavik_MenuSystem::HandleMessage(&s_xBack, this);
}

void KX_Menu_Wii_Error::SetTexts(const char16_t* first, const char16_t* second, const char16_t* third) {
    m_apwszTexts[0] = first;
    m_apwszTexts[1] = second;
    m_apwszTexts[2] = third;
}

bool KX_Menu_Wii_Error::Render() {
    const float positions[3] = {0.3f, 0.4f, 0.5f};
    for (uint32_t i = 0; i < 3; ++i) {
        PrintCentred(m_apwszTexts[i], positions[i], WithLayerAlpha(kTextColour, m_fAlpha));
    }
    return KX_MenuPage_Shell::Render();
}

// ---- The page table's classes ---------------------------------------------------------------------------------------

namespace {

struct ShellName {
    int32_t m_iPageID;
    const char* m_pszName;
};

// The pages that are plain shells: a name and a back button.
constexpr ShellName kShellNames[] = {
    {KX_MENUPAGE_DIFFICULTY, "KX_DifficultyMenu"},
    {KX_MENUPAGE_SP_LEVEL, "KX_SP_LevelMenu"},
    {KX_MENUPAGE_CHEATS, "KX_CheatMenu"},
    {KX_MENUPAGE_MULTIPLAYER, "KX_MultiplayerMenu"},
    {KX_MENUPAGE_MP_SS_PLAYERS, "KX_MP_SS_PlayersMenu"},
    {KX_MENUPAGE_MINI_CREDITS, "KX_MiniCredits_Menu"},
    {KX_MENUPAGE_CREDITS, "KX_Credits_Menu"},
    {KX_MENUPAGE_PROFILES, "KX_ProfileMenu"},
    {KX_MENUPAGE_CAMPAIGN_DEATH, "KX_CampaignDeathScreen"},
    {KX_MENUPAGE_CAMPAIGN_FAILED, "KX_CampaignFailedScreen"},
    {KX_MENUPAGE_DEBRIEF_BASE, "KX_DebriefMenu_Base"},
    {KX_MENUPAGE_DEBRIEF, "KX_DebriefMenu"},
    {KX_MENUPAGE_MP_SCORES, "KX_MP_ScoresMenu"},
    {KX_MENUPAGE_MP_GAME_OVER, "KX_MP_GameOverMenu"},
    {KX_MENUPAGE_LOBBY, "KX_LobbyMenu"},
    {KX_MENUPAGE_LOBBY_MAIN_TAB, "KX_Lobby_MainTab"},
    {KX_MENUPAGE_LOBBY_PLAYERS_TAB, "KX_Lobby_PlayersTab"},
    {KX_MENUPAGE_LOBBY_CHARACTER_TAB, "KX_Lobby_CharacterTab"},
    {KX_MENUPAGE_LOBBY_OPTIONS_TAB, "KX_Lobby_OptionsTab"},
    {KX_MENUPAGE_LOBBY_CHAT_TAB, "KX_Lobby_ChatTab"},
    {KX_MENUPAGE_EXTRAS, "KX_ExtrasMenu"},
    {KX_MENUPAGE_CINEMATICS, "KX_CinematicsMenu"},
    {KX_MENUPAGE_PEDIA_INDEX_TAB, "KX_Menu_Pedia_IndexTab"},
    {KX_MENUPAGE_PEDIA_INDEX, "KX_Menu_PediaIndex"},
    {KX_MENUPAGE_PEDIA_ENTRY, "KX_TabbedMenu"},
    {KX_MENUPAGE_PEDIA_ENTRY_PICTURE_TAB, "KX_Menu_PediaEntry_PictureTab"},
    {KX_MENUPAGE_PEDIA_ENTRY_INFO_TAB, "KX_Menu_PediaEntry_InfoTab"},
    {KX_MENUPAGE_PEDIA_ENTRY_PORTRAIT_TAB, "KX_Menu_PediaEntry_PortraitTab"},
    {KX_MENUPAGE_PEDIA_ENTRY_ART_TAB, "KX_Menu_PediaEntry_ArtTab"},
    {KX_MENUPAGE_PEDIA_ENTRY_COMIC_TAB, "KX_Menu_PediaEntry_ComicTab"},
    {KX_MENUPAGE_PEDIA_SECTIONS, "KX_Menu_Pedia_Sections"},
    {KX_MENUPAGE_PEDIA_SECTIONS_TAB, "KX_Menu_Pedia_SectionsTab"},
    {KX_MENUPAGE_DIGIPAD, "KX_Digipad_Menu"},
    {KX_MENUPAGE_MANUFACTURE, "KX_ManufactureMenu"},
    {KX_MENUPAGE_UPGRADE, "KX_UpgradeMenu"},
    {KX_MENUPAGE_DIGIMAP, "KX_Digimap_Menu"},
};

// Page 7: a list page titled "load game" showing at most seven rows.
constexpr int32_t kLoadGameTitleString = 106;
constexpr uint32_t kLoadGameVisibleRows = 7;

}  // namespace

Tavik_MenuLayer* KX_CreateMenuPage(int32_t pageId) {
    switch (pageId) {
        case KX_MENUPAGE_LOGO:
            return new (std::nothrow) KX_LogoLayer();
        case KX_MENUPAGE_MENU_BACK:
            return new (std::nothrow) KX_MenuBackLayer();
        case KX_MENUPAGE_MAIN:
            return new (std::nothrow) KX_Menu_Main();
        case KX_MENUPAGE_SINGLE_PLAYER:
            return new (std::nothrow) KX_SinglePlayerMenu();
        case KX_MENUPAGE_PROFILE:
            return new (std::nothrow) KX_ProfilePage();
        case KX_MENUPAGE_LOAD_GAME:
            // A list page without options of its own yet.
            return new (std::nothrow) KX_StdMenu(KX_MENUPAGE_LOAD_GAME, nullptr, 0, kLoadGameTitleString, 0,
                                                 kLoadGameVisibleRows);
        case KX_MENUPAGE_OPTIONS:
            return new (std::nothrow) KX_OptionsMenu();
        case KX_MENUPAGE_AUDIO:
            return new (std::nothrow) KX_AudioMenu();
        case KX_MENUPAGE_VIDEO_SETTINGS:
            return new (std::nothrow) KX_VideoSettingsMenu();
        case KX_MENUPAGE_CONFIRM:
            return new (std::nothrow) KX_ConfirmMenu();
        case KX_MENUPAGE_PLAYER_SETTINGS:
            return new (std::nothrow) KX_PlayerSettingsMenu();
        case KX_MENUPAGE_TEXT_ENTRY:
            return new (std::nothrow) KX_ConsoleTextEntry();
        case KX_MENUPAGE_WARNING:
            return new (std::nothrow) KX_WarningMenu();
        case KX_MENUPAGE_PAUSE:
            return new (std::nothrow) KX_PauseMenu();
        case KX_MENUPAGE_INITIAL:
            return new (std::nothrow) KX_InitialMenu();
        case KX_MENUPAGE_WII_ERROR_A:
        case KX_MENUPAGE_WII_ERROR_B:
        case KX_MENUPAGE_WII_ERROR_C:
            return new (std::nothrow) KX_Menu_Wii_Error(pageId);
        default:
            break;
    }
    for (const ShellName& shell : kShellNames) {
        if (shell.m_iPageID == pageId) {
            KX_MenuPage_Shell* page = new (std::nothrow) KX_MenuPage_Shell(pageId, shell.m_pszName);
            if (page != nullptr) {
                page->AddBackButton();
            }
            return page;
        }
    }
    return nullptr;
}
