#include "game/menus/KX_Menus.h"

#include <cmath>
#include <cstring>
#include <new>

#include "engine/core/Tavik_Bounding_Rectangle.h"
#include "engine/core/Tavik_FileAccess.h"
#include "engine/core/Tavik_PrintfToBfr.h"
#include "engine/core/Tavik_Round.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/input/Tavik_Cursor.h"
#include "engine/input/Tavik_Rumble_System.h"
#include "engine/input/Tavik_UserInput.h"
#include "engine/menu/Tavik_MenuElement.h"
#include "engine/menu/Tavik_MenuSystem.h"
#include "engine/net/Tavik_Network.h"
#include "engine/physics/Tavik_Environment_System.h"
#include "engine/render/Tavik_Overlay_Quad.h"
#include "engine/render/Tavik_Render.h"
#include "engine/render/Tavik_Render_States.h"
#include "engine/render/Tavik_TiledTextureManagement.h"
#include "engine/render/Tavik_Viewport.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "engine/sound/Tavik_MetaMusic_System.h"
#include "engine/sound/Tavik_Phonon_System.h"
#include "engine/sound/Tavik_Sound_System.h"
#include "engine/text/Tavik_FMVSubtitles.h"
#include "engine/text/Tavik_Font_System.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/core/KX_Connection.h"
#include "game/core/KX_Core.h"
#include "game/core/KX_Game_Core.h"
#include "game/core/KX_LoadAndSave.h"
#include "game/core/KX_PlayerProfile.h"
#include "game/core/KX_ProfileSystem.h"
#include "game/core/KX_Rumble_System.h"
#include "game/core/KX_Settings.h"
#include "game/menus/KX_DebugMenuPage.h"
#include "game/menus/KX_InitialMenu.h"
#include "game/menus/KX_LoadingScreen.h"
#include "game/menus/KX_MenuBackLayer.h"
#include "game/menus/KX_MenuPages.h"
#include "game/menus/KX_Menu_DbgLevelSelect.h"
#include "game/menus/KX_Menu_DbgSkipProfile.h"
#include "game/menus/KX_MessageBoxMenu.h"
#include "game/menus/KX_ProfilePage.h"
#include "game/menus/KX_StdMenuBase.h"
#include "game/menus/KX_WarningMenu.h"

// ---- State ------------------------------------------------------------------------------------------------

Tavik_MenuLayer* KX_Menus::s_apxPages[KX_MENUPAGE_COUNT] = {};
uint32_t KX_Menus::s_uCurrentMenus = 0;
uint32_t KX_Menus::s_uNextMenuInSequence = KX_Menus::kSeqStart;
uint32_t KX_Menus::s_uDelayedRequest = KX_Menus::kRequestNone;
uint32_t KX_Menus::s_uDelayedRequest2 = 0;
bool KX_Menus::s_bReadyToQuit = false;
bool KX_Menus::s_bShouldStartGame = false;
bool KX_Menus::s_bLoadingFrontend = false;
bool KX_Menus::s_bHasShownLegalScreen = false;
bool KX_Menus::s_bLoadingCreditsEnvironment = false;
bool KX_Menus::s_bDisplayingLogos = false;
bool KX_Menus::s_bDisplayingLogoFMVs = false;
bool KX_Menus::s_bNoUnpauseOrObjectives = false;
bool KX_Menus::s_bPlayingEndCutscene = false;
bool KX_Menus::s_bEnableAttractMode = false;
float KX_Menus::s_fAttractTimer = 0.0f;
Tavik_MenuAction KX_Menus::s_xBackAction{.m_uType = TAVIK_MENUACTION_BACK};
bool KX_Menus::s_bMenuSoundsEnabled = true;
float KX_Menus::s_fMenuSoundVolume = KX_Menus::kMenuSoundVolume;
int32_t KX_Menus::s_auFontHandles[KX_NUM_FONTS] = {};
float KX_Menus::s_fFontScale = 1.0f;
KX_MessageBoxMenu KX_Menus::s_xMessageBoxMenu;
uint32_t KX_Menus::s_uPlayerInControl = 9999;
int32_t KX_Menus::s_iLastPageLoaded = -1;

namespace {

// Flags of the driver's log lines (changes of its request, top page and sequence state).
constexpr uint32_t kLogFlags = 14;
// The level whose closing video is the game's last; no closing video follows it.
constexpr uint32_t kLastStoryLevel = 12;
constexpr uint32_t kGameTypeStory = 0;
constexpr uint32_t kGameTypeMultiplayer = 1;
constexpr int32_t kLevelStatusCompleting = 1;
constexpr uint32_t kFrontEndLoadingScreen = 0;
constexpr uint32_t kFirstTimeLoadingScreen = 3;
constexpr int32_t kProfilePageCreate = 1;
// The dialog title when the asker gives none.
constexpr int32_t kDefaultDialogTitleString = 281;
constexpr int32_t kProfileTitleCreate = 99;
constexpr float kRumbleInterval = 0.25f;
constexpr uint32_t kMenuRumbleEffect = 12;
constexpr int32_t kMenuRumblePlayer = 1;
constexpr float kPi = 3.14159265358979323846f;
// Room for a video's name ("cs_01_i" and the like).
constexpr uint32_t kVideoNameSize = 16;
// Room for "subtitle\", a name of up to 16 characters, ".tvkBE" and the terminator.
constexpr uint32_t kSubtitlePathSize = 32;
constexpr size_t kSubtitlePathFixedLength = sizeof "subtitle\\.tvkBE" - 1;

float g_fTimeOfLastRumble = 0.0f;

// What Update last logged, so that it logs changes only.
uint32_t g_uLoggedRequest = 0;
uint32_t g_uLoggedRequest2 = 0;
int32_t g_iLoggedTopPage = -2;
const Tavik_MenuLayer* g_pxLoggedTopLayer = nullptr;
uint32_t g_uLoggedSequence = 0;

// The return action of the profile page in creation mode: go to the page the sequence was heading for.
Tavik_MenuAction g_xProfileReturnAction{.m_uType = KX_MENUACTION_GOTO_PAGE};

bool IsValidPageId(int32_t pageId) { return pageId >= 0 && pageId < KX_MENUPAGE_COUNT; }

Tavik_MenuLayer* TopLayer() { return Tavik_MenuSystem::GetLayer(0); }

void SaveProfileIfChanged() {
    const KX_PlayerProfile* profile = KX_Settings::GetPlayerProfile(0);
    if (profile == nullptr) {
        return;
    }
    if (profile->GetIsChanged()) {
        KX_ProfileSystem::Platform_SaveProfile(0, false);
    } else {
        KX_Connection::Log(2, u"Profiles: the profile of slot 0 is as stored; nothing to save");
    }
}

// Plays a story level's opening ('i') or closing ('o') video.
void PlayLevelVideo(uint32_t level, char kind) {
    char name[kVideoNameSize] = {};
    Tavik_PrintfToBfrArgs(name, kVideoNameSize, true, "cs_%02u_%c", level + 1, kind);
    KX_Menus::PlayFMV(name, "cutscene", true, true);
}

// The music stops at once only when the pages vanish at once (no transition); otherwise it fades out
// with the last page.
void StopMusic(bool release) {
    Tavik_Phonon_System::s_bDisablePhonons = true;
    const bool immediately = Tavik_MenuLayer::s_fTransitionTime == 0.0f;
    if (release) {
        Tavik_MetaMusic_System::PauseAndReleaseSound(immediately);
    } else {
        Tavik_MetaMusic_System::Pause(immediately);
    }
}

void ResumeMusic() {
    Tavik_Phonon_System::s_bDisablePhonons = false;
    Tavik_MetaMusic_System::Unpause();
}

// Creates the page of an id unless its slot is taken (by a page that registered itself).
void CreatePage(int32_t pageId) {
    if (!IsValidPageId(pageId) || KX_Menus::s_apxPages[pageId] != nullptr) {
        return;
    }
    Tavik_MenuLayer* page = KX_CreateMenuPage(pageId);
    if (page != nullptr && KX_Menus::s_apxPages[pageId] == nullptr) {
        KX_Menus::s_apxPages[pageId] = page;
    }
}

constexpr int32_t kMultiplayerPages[] = {33, 34, 37, 38, 39, 40, 41, 42};
constexpr int32_t kGroupCommonPages[] = {3, 9, 14, 15, 12, 20, 22, 24, 18, 19};
constexpr int32_t kGroupFrontEndCreate[] = {2,  4,  5,  6,  7,  8,  10, 11, 16, 17, 23, 35, 30, 31,
                                            45, 48, 47, 49, 50, 51, 52, 53, 54, 55, 56, 46};
constexpr int32_t kGroupFrontEndDelete[] = {2,  4,  5,  6,  7,  8,  10, 11, 44, 16, 17, 23, 35, 30, 31,
                                            45, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 43, 46};
constexpr int32_t kGroupInGamePages[] = {27, 28, 29, 57, 58, 59, 60};

template <size_t N>
void CreatePages(const int32_t (&pages)[N]) {
    for (int32_t pageId : pages) {
        CreatePage(pageId);
    }
}

template <size_t N>
void DeletePages(const int32_t (&pages)[N]) {
    for (int32_t pageId : pages) {
        KX_Menus::DeletePage(pageId);
    }
}

void LogChanges() {
    if (KX_Menus::s_uDelayedRequest != g_uLoggedRequest || KX_Menus::s_uDelayedRequest2 != g_uLoggedRequest2) {
        g_uLoggedRequest = KX_Menus::s_uDelayedRequest;
        g_uLoggedRequest2 = KX_Menus::s_uDelayedRequest2;
        KX_Connection::Log(kLogFlags, u"delayed request change: 1=%u 2=%u", g_uLoggedRequest, g_uLoggedRequest2);
    }
    const Tavik_MenuLayer* top = TopLayer();
    if (top != nullptr && top != g_pxLoggedTopLayer) {
        g_pxLoggedTopLayer = top;
        const int32_t pageId = KX_Menus::GetPageID(top);
        if (pageId != g_iLoggedTopPage) {
            g_iLoggedTopPage = pageId;
            if (pageId < 0) {
                KX_Connection::Log(kLogFlags, u"top menu layer change: not a Tolvo menu?!?");
            } else {
                KX_Connection::Log(kLogFlags, u"top menu layer change: %u", static_cast<uint32_t>(pageId));
            }
        }
    }
    if (KX_Menus::s_uNextMenuInSequence != g_uLoggedSequence) {
        g_uLoggedSequence = KX_Menus::s_uNextMenuInSequence;
        KX_Connection::Log(kLogFlags, u"next menu in seq change: %u", g_uLoggedSequence);
    }
}

void UpdateAttractTimer() {
    if (KX_Menus::s_bEnableAttractMode && !Tavik_UserInput::HasAnyKeyBeenPressed() &&
        Tavik_Cursor::IsCursorOffscreen()) {
        KX_Menus::s_fAttractTimer += Tavik_Timers::s_fFrameTime;
        if (KX_Menus::s_fAttractTimer > KX_Menus::kAttractDelay) {
            KX_Menus::SendMenuAction(KX_MENUACTION_ATTRACT);
            KX_Menus::s_fAttractTimer = 0.0f;
        }
        return;
    }
    KX_Menus::s_fAttractTimer = 0.0f;
}

void ClearRequest() {
    KX_Menus::s_uDelayedRequest = KX_Menus::kRequestNone;
    KX_Menus::s_uDelayedRequest2 = 0;
}

// Carries out the pending request once every layer has closed. False when Update is to return at once.
bool CarryOutRequest() {
    switch (KX_Menus::s_uDelayedRequest) {
        case KX_Menus::kRequestNone:
            return false;
        case KX_Menus::kRequestStartGame:
            if (static_cast<uint32_t>(KX_Settings::s_eGameType) == kGameTypeStory &&
                !KX_Settings::s_bLoadGameAtLevelStart) {
                PlayLevelVideo(KX_Settings::s_uLevel, 'i');
            }
            KX_Menus::s_bShouldStartGame = true;
            ClearRequest();
            KX_Menus::s_uNextMenuInSequence = KX_Menus::kSeqLoadBackground;
            StopMusic(false);
            SaveProfileIfChanged();
            return false;
        case KX_Menus::kRequestQuitToFrontEnd:
            ClearRequest();
            KX_Game_Core::s_bExitGameRequested = true;
            KX_Menus::s_bLoadingFrontend = true;
            break;
        case KX_Menus::kRequestLevelEnded:
            if (static_cast<uint32_t>(KX_Settings::s_eGameType) == kGameTypeMultiplayer) {
                KX_Menus::LoadPage(KX_MENUPAGE_MENU_BACK);
                KX_Menus::LoadPage(KX_MENUPAGE_MP_GAME_OVER);
                ClearRequest();
            } else {
                KX_Game_Core::s_bExitGameRequested = true;
                KX_Menus::s_uDelayedRequest = KX_Menus::kRequestClosingVideo;
            }
            break;
        case KX_Menus::kRequestQuit:
            KX_Menus::s_bReadyToQuit = true;
            ClearRequest();
            break;
        case KX_Menus::kRequestClosingVideo:
            // Waits for the front end's start-up sequence, which plays the video.
            break;
        case KX_Menus::kRequestUnloadToFrontEnd:
            ClearRequest();
            KX_Menus::s_uNextMenuInSequence = KX_Menus::kSeqLoadBackground;
            if (Tavik_Environment_System::s_pxCurrentEnvironment != nullptr) {
                StopMusic(true);
                KX_Core::UnloadLevel();
            }
            KX_Menus::HandleFrontendLoadSequence(KX_MENUPAGE_NONE);
            break;
        case KX_Menus::kRequestRestartLevel:
            KX_Connection::RotateToLevel(KX_Settings::s_uLevel);
            ClearRequest();
            break;
        default:
            ClearRequest();
            break;
    }
    return true;
}

void PushMessageBoxIfControllerMissing() {
    if (KX_Menus::s_uDelayedRequest == KX_Menus::kRequestStartGame ||
        KX_Menus::s_uDelayedRequest == KX_Menus::kRequestAttract || KX_Menus::s_bDisplayingLogos) {
        return;
    }
    if (KX_Menus::Platform_CheckMissingController()) {
        return;
    }
    Tavik_MenuLayer* top = TopLayer();
    if (top == nullptr || top->m_ePhase == TAVIK_MENULAYER_TRANSITION_IN) {
        return;
    }
    KX_Menus::ShowMessageBox(top, KX_Menus::Platform_GetMissingControllerMessage(
                                      KX_Game_Core::GetFirstInactiveController()),
                             KX_Menus::Platform_IsNothingMissing);
}

bool PageIsTop(int32_t pageId) {
    const Tavik_MenuLayer* page = KX_Menus::GetPage(pageId);
    return page != nullptr && Tavik_MenuSystem::GetIsTopLayer(page);
}

}  // namespace

// ---- Driver -------------------------------------------------------------------------------------------------

bool KX_Menus::Initialise() {
    const bool result = Tavik_MenuSystem::Initialise();
    // The level-select page lives for the whole run, outside the page groups.
    g_xDbgLevelSelectMenu.Register();
    Platform_Initialise();
    Tavik_Font_System::s_fPixelSpacing = kMenuPixelSpacing;
    return result;
}

void KX_Menus::Shutdown() {
    SaveProfileIfChanged();
    SendMenuAction(TAVIK_MENUACTION_CLOSE_ALL_NOW);
    Update();
    KX_Settings::s_eGameType = 0;
    RequestMenuGroups(0);
    Tavik_MenuSystem::Shutdown();
}

Tavik_MenuLayer* KX_Menus::GetPage(int32_t pageId) { return IsValidPageId(pageId) ? s_apxPages[pageId] : nullptr; }

int32_t KX_Menus::GetPageID(const Tavik_MenuLayer* layer) {
    if (layer == nullptr) {
        return -1;
    }
    for (int32_t pageId = 0; pageId < KX_MENUPAGE_COUNT; ++pageId) {
        if (s_apxPages[pageId] == layer) {
            return pageId;
        }
    }
    return -1;
}

// Deletes a page that is present. A page still on the layer stack is taken off it first: the menu
// system would otherwise keep a pointer to a deleted layer.
void KX_Menus::DeletePage(int32_t pageId) {
    if (!IsValidPageId(pageId)) {
        return;
    }
    Tavik_MenuLayer* page = s_apxPages[pageId];
    if (page == nullptr) {
        return;
    }
    if (Tavik_MenuSystem::IsCurrentLayer(page)) {
        page->Deactivate();
        Tavik_MenuSystem::s_apxCurrentLayers.Remove(page);
    }
    for (uint32_t i = 0;; ++i) {
        Tavik_MenuLayer* layer = Tavik_MenuSystem::GetLayer(i);
        if (layer == nullptr) {
            break;
        }
        if (layer->m_pxNextLayer == page) {
            layer->m_pxNextLayer = nullptr;
        }
        if (layer->m_pxPrevLayer == page) {
            layer->m_pxPrevLayer = nullptr;
        }
    }
    s_apxPages[pageId] = nullptr;
    delete page;
}

void KX_Menus::RegisterPage(int32_t pageId, Tavik_MenuLayer* page) {
    if (IsValidPageId(pageId)) {
        s_apxPages[pageId] = page;
    }
}

void KX_Menus::UnregisterPage(const Tavik_MenuLayer* page) {
    for (Tavik_MenuLayer*& slot : s_apxPages) {
        if (slot == page) {
            slot = nullptr;
        }
    }
}

bool KX_Menus::RequestMenuGroups(uint32_t flags) {
    if (static_cast<uint32_t>(KX_Settings::s_eGameType) == kGameTypeMultiplayer) {
        CreatePages(kMultiplayerPages);
    } else {
        DeletePages(kMultiplayerPages);
        KX_Menus::DeletePage(KX_MENUPAGE_UNUSED_36);
    }
    if (flags == kMenuGroupsInGame) {
        // The in-game pages are asked for as the game starts: the start request has been taken, and
        // nothing may start the game again while it runs.
        s_bShouldStartGame = false;
    }
    if (flags == s_uCurrentMenus) {
        return false;
    }
    const bool anyCurrent = s_uCurrentMenus != 0;
    if ((flags & kGroupCommon) != 0) {
        if (!anyCurrent) {
            CreatePages(kGroupCommonPages);
        }
    } else if (anyCurrent) {
        DeletePages(kGroupCommonPages);
    }
    if ((flags & kGroupFrontEnd) != 0) {
        if ((s_uCurrentMenus & kGroupFrontEnd) == 0) {
            CreatePages(kGroupFrontEndCreate);
        }
    } else if (anyCurrent) {
        DeletePages(kGroupFrontEndDelete);
    }
    if ((flags & kGroupInGame) != 0) {
        if ((s_uCurrentMenus & kGroupInGame) == 0) {
            CreatePages(kGroupInGamePages);
        }
    } else if ((s_uCurrentMenus & kGroupInGame) != 0) {
        DeletePages(kGroupInGamePages);
    }
    Platform_RequestMenuGroups(flags);
    s_uCurrentMenus = flags;
    return true;
}

void KX_Menus::SetDelayedRequest(uint32_t code) {
    s_uDelayedRequest = code;
    switch (code) {
        case kRequestStartGame:
        case kRequestQuitToFrontEnd:
        case kRequestLevelEnded:
        case kRequestQuit:
        case kRequestAttract:
            StopMusic(true);
            break;
        case kRequestRestartLevel:
            ResumeMusic();
            break;
        default:
            break;
    }
}

bool KX_Menus::LoadPage(int32_t pageId) {
    if (pageId == KX_MENUPAGE_NONE) {
        return false;
    }
    s_iLastPageLoaded = pageId;
    Tavik_MenuLayer* page = GetPage(pageId);
    if (page != nullptr && page->m_ePhase == TAVIK_MENULAYER_CLOSED && Tavik_MenuSystem::IsCurrentLayer(page)) {
        // Closed at once (everything closes so before the start-up sequence adds its pages) but not yet
        // unlinked by the system's update: unlink it now, or it could not come back this frame.
        page->Deactivate();
        Tavik_MenuSystem::s_apxCurrentLayers.Remove(page);
    }
    return Tavik_MenuSystem::AddCurrentLayer(page);
}

void KX_Menus::ClearAll() { SendMenuAction(TAVIK_MENUACTION_CLOSE_ALL_NOW); }

bool KX_Menus::HandleFrontendLoadSequence(int32_t pageId) {
    s_bShouldStartGame = false;
    const bool online = KX_Settings::s_eGameType == static_cast<int32_t>(kGameTypeMultiplayer) &&
                        Tavik_Network::s_bIsPlayingOnInternet;
    RequestMenuGroups(online ? kMenuGroupsFrontEnd | kGroupOnline : kMenuGroupsFrontEnd);

    if (s_uDelayedRequest == kRequestQuit || s_uDelayedRequest == kRequestStartGame) {
        return true;
    }
    if (s_uDelayedRequest == kRequestClosingVideo) {
        ClearRequest();
        if (KX_Settings::s_uLevel != kLastStoryLevel) {
            PlayLevelVideo(KX_Settings::s_uLevel, 'o');
        }
    }

    switch (s_uNextMenuInSequence) {
        case kSeqStart:
        case 1:
            s_uNextMenuInSequence = kSeqShowLogo;
            [[fallthrough]];
        case kSeqShowLogo:
            LoadPage(KX_MENUPAGE_LOGO);
            s_uNextMenuInSequence = kSeqLogoShown;
            return true;
        case kSeqLogoShown:
            s_uNextMenuInSequence = kSeqLoadBackground;
            KX_Core::s_bSoundSystemUpdatesEnabled = true;
            if (Platform_AllowDebugMenus() && KX_Settings::GetPlayerProfile(0) == nullptr) {
                return LoadPage(KX_MENUPAGE_DBG_SKIP_PROFILE);
            }
            [[fallthrough]];
        case kSeqLoadBackground:
            SendMenuAction(TAVIK_MENUACTION_CLOSE_ALL_NOW);
            KX_Core::s_bSoundSystemUpdatesEnabled = true;
            s_bLoadingFrontend = true;
            if (KX_MenuBackLayer::ShouldShowCutsceneBackground()) {
                KX_LoadingScreen::Initialise(
                    static_cast<int32_t>(s_bHasShownLegalScreen ? kFrontEndLoadingScreen : kFirstTimeLoadingScreen));
                s_bHasShownLegalScreen = true;
            }
            Tavik_TiledTextureManagement::SetTextureHandlesFromNames();
            LoadPage(KX_MENUPAGE_MENU_BACK);
            s_uNextMenuInSequence = kSeqShowPressStart;
            [[fallthrough]];
        case kSeqShowPressStart:
            s_uNextMenuInSequence = kSeqPressStartShown;
            return LoadPage(KX_MENUPAGE_INITIAL);
        case kSeqPressStartShown: {
            KX_LoadingScreen::Shutdown();
            s_bLoadingFrontend = false;
            KX_MenuBackLayer::StartMenuCutscene();
            KX_Connection::s_iTerminationReason = 0;
            ClearRequest();
            const int32_t target = pageId == KX_MENUPAGE_NONE ? static_cast<int32_t>(KX_MENUPAGE_MAIN) : pageId;
            bool result = false;
            if (KX_Settings::GetPlayerProfile(0) != nullptr) {
                if (KX_Game_Core::s_eLevelStatus != kLevelStatusCompleting && !s_bLoadingCreditsEnvironment) {
                    SaveProfileIfChanged();
                }
                result = LoadPage(target);
            } else if ((Platform_AllowDebugMenus() && KX_Menu_DbgSkipProfile::s_eSkipSetting == 1) ||
                       KX_ProfileSystem::s_bLoadSaveDisabled) {
                KX_PlayerProfile* profile = new (std::nothrow) KX_PlayerProfile(0, true);
                if (profile != nullptr) {
                    KX_Settings::SetPlayerProfile(profile, 0);
                }
                KX_ProfilePage::s_bFirstProfileLoaded = true;
                result = LoadPage(target);
            } else {
                KX_ProfilePage::s_eMode = kProfilePageCreate;
                KX_ProfilePage::s_ePhase = 0;
                KX_ProfilePage::s_iNextTitle = kProfileTitleCreate;
                g_xProfileReturnAction.m_uParameter = static_cast<uint32_t>(target);
                KX_ProfilePage::s_pxReturnAction = &g_xProfileReturnAction;
                result = LoadPage(KX_MENUPAGE_PROFILE);
            }
            Tavik_Timers::Reset();
            return result;
        }
        default:
            return true;
    }
}

bool KX_Menus::Update() {
    LogChanges();
    UpdateAttractTimer();
    const bool result = Tavik_MenuSystem::Update();
    // A debug run may ask for a page to open once the main menu is up.
    KX_DebugMenuPage::OpenIfRequested();
    if (KX_Core::s_bReadyToQuit) {
        SendMenuAction(KX_Core::s_eGameState == KX_Core::GAME_STATE_INGAME ? KX_MENUACTION_QUIT_TO_FRONTEND
                                                                           : KX_MENUACTION_QUIT);
    }
    if (!Tavik_MenuSystem::IsAnyCurrentLayers() && !CarryOutRequest()) {
        return result;
    }
    if (s_uDelayedRequest == kRequestAttract && PageIsTop(KX_MENUPAGE_MENU_BACK)) {
        KX_Connection::s_iTerminationReason = KX_Connection::TERMINATION_ATTRACT_VIDEO;
        PlayAttractFMV();
        ResumeMusic();
        ClearRequest();
        s_uNextMenuInSequence = KX_InitialMenu::Platform_ShouldWaitForKeypress() ? kSeqShowPressStart
                                                                                   : kSeqPressStartShown;
        HandleFrontendLoadSequence(KX_MENUPAGE_NONE);
    }
    if (s_uDelayedRequest == kRequestPushMainMenu && PageIsTop(KX_MENUPAGE_MENU_BACK)) {
        ClearRequest();
        SendMenuAction(TAVIK_MENUACTION_PUSH, nullptr, GetPage(KX_MENUPAGE_MAIN));
    }
    PushMessageBoxIfControllerMissing();
    return result;
}

bool KX_Menus::Render() {
    bool result = Tavik_MenuSystem::Render();
    if (!s_bDisplayingLogoFMVs) {
        if (KX_Core::s_eGameState == KX_Core::GAME_STATE_FRONTEND) {
            const char16_t* buildId = Platform_GetBuildID();
            if (buildId != nullptr) {
                Tavik_Font_System::SetFont(GetFontHandle(KX_FONT_MAIN));
                Tavik_Font_System::Print(0.025f, 0.85f, s_fFontScale, 0xFF878993u, 0xC3u, buildId);
            }
        }
        result = KX_StdMenuBase::RenderEnd() && result;
    }
    if (s_uDelayedRequest == kRequestStartGame || s_uDelayedRequest == kRequestQuitToFrontEnd ||
        s_uDelayedRequest == kRequestQuit || s_uDelayedRequest == kRequestAttract) {
        // The screen fades to black as the last page fades out.
        const Tavik_MenuLayer* top = TopLayer();
        DrawBlankBackground(top != nullptr ? 1.0f - top->m_fAlpha : 1.0f);
    }
    return result;
}

bool KX_Menus::RequestUnpause() {
    Tavik_MenuLayer* top = TopLayer();
    if (top == nullptr || s_bNoUnpauseOrObjectives) {
        return true;
    }
    if (top == GetPage(KX_MENUPAGE_CONFIRM)) {
        return Tavik_MenuSystem::HandleMessage(top->m_pxBackAction, top);
    }
    if (top->m_pxBackAction != nullptr && top->m_pxBackAction->m_uType != TAVIK_MENUACTION_BACK &&
        KX_StdMenuBase::s_bChanged) {
        return Tavik_MenuSystem::HandleMessage(top->m_pxBackAction, top);
    }
    Platform_GiveControlToPlayer(9999);
    return SendMenuAction(KX_MENUACTION_RESUME);
}

// ---- Services -----------------------------------------------------------------------------------------------------

void KX_Menus::PlayMenuSound(uint32_t soundId, float volume, float pitch) {
    if (!s_bMenuSoundsEnabled) {
        return;
    }
    int32_t handle = Tavik_Sound_System::CreateSound(soundId);
    if (handle == -1) {
        return;
    }
    if (volume != 1.0f) {
        Tavik_Sound_System::SetSoundVolume(handle, volume);
    }
    // Menu sounds keep their pitch while the game is slowed or paused.
    Tavik_Sound_System::SetSoundPitchUsesTimeScale(handle, false, 1.0f);
    if (pitch != 1.0f) {
        Tavik_Sound_System::SetSoundPitch(handle, pitch);
    }
    Tavik_Sound_System::PlaySound(handle, false);
    Tavik_Sound_System::FinishedWithSoundHandle(handle);
}

void KX_Menus::PlayMenuRumble() {
    const float now = Tavik_Timers::s_fLocalUnscaledTime;
    if (now < g_fTimeOfLastRumble) {
        // The clock was restarted.
        g_fTimeOfLastRumble = 0.0f;
    }
    if (now - g_fTimeOfLastRumble > kRumbleInterval) {
        const Tavik_HUDRumble_Template* rumble = KX_Rumble_System::GetHUDRumbleTemplate(kMenuRumbleEffect);
        if (rumble != nullptr) {
            Tavik_Rumble_System::AddHUDRumble(kMenuRumblePlayer, *rumble, false);
        }
        g_fTimeOfLastRumble = now;
    }
}

void KX_Menus::ShowModalDialog(KX_StdMenuBase* caller, KX_DIALOG_TYPE type, uint32_t id, const char16_t* text,
                               const char16_t* title) {
    if (s_xMessageBoxMenu.IsShown()) {
        HideMessageBox();
    }
    if (title == nullptr) {
        title = Tavik_LocalisedText::GetString(kDefaultDialogTitleString);
    }
    KX_WarningMenu::SetData(caller, type, id, text, KX_WarningMenu::IsFinished, title, &KX_WarningMenu::s_xDefaultAction,
                            nullptr);
    Tavik_MenuLayer* const warning = GetPage(KX_MENUPAGE_WARNING);
    if (warning == nullptr) {
        return;
    }
    SendMenuAction(TAVIK_MENUACTION_PUSH, caller, warning);
}

void KX_Menus::ShowMessageBox(Tavik_MenuLayer* caller, const char16_t* text, bool (*canClose)()) {
    s_xMessageBoxMenu.SetData(text, canClose);
    if (s_xMessageBoxMenu.IsShown()) {
        SendMenuAction(TAVIK_MENUACTION_RAISE, &s_xMessageBoxMenu);
    } else {
        SendMenuAction(TAVIK_MENUACTION_PUSH, caller, &s_xMessageBoxMenu);
    }
}

bool KX_Menus::SendMenuAction(uint32_t type, Tavik_MenuLayer* caller, Tavik_MenuLayer* target, uint32_t parameter) {
    Tavik_MenuAction action;
    action.m_uType = type;
    action.m_pxTarget = target;
    action.m_uParameter = parameter;
    return Tavik_MenuSystem::HandleMessage(&action, caller);
}

void KX_Menus::HideMessageBox() { s_xMessageBoxMenu.Hide(true); }

void KX_Menus::RenderTile(const Tavik_TiledTextureInfo* tile, uint32_t colour, float opacity, float left, float top,
                          float right, float bottom, bool flipVertical, bool flipHorizontal,
                          const Tavik_Bounding_Rectangle* clip) {
    Tavik_Overlay_Quad& quad = Tavik_Render::Overlay;
    const float width = static_cast<float>(Tavik_Viewport::Width);
    const float height = static_cast<float>(Tavik_Viewport::Height);
    const float x = left * width;
    const float y = top * height;
    const float w = (right - left) * width;
    const float h = (bottom - top) * height;
    quad.SetRectXY(x, y, w, h);
    if (tile != nullptr) {
        const float u0 = flipHorizontal ? tile->m_fRight : tile->m_fLeft;
        const float u1 = flipHorizontal ? tile->m_fLeft : tile->m_fRight;
        const float v0 = flipVertical ? tile->m_fBottom : tile->m_fTop;
        const float v1 = flipVertical ? tile->m_fTop : tile->m_fBottom;
        quad.SetRectUV(u0, v0, u1 - u0, v1 - v0);
        quad.m_iTextureIndex = tile->m_iTextureIndex;
    } else {
        quad.SetRectUV(0.0f, 0.0f, 1.0f, 1.0f);
        quad.m_iTextureIndex = -1;
    }
    if (clip != nullptr) {
        quad.SetClippedRectXY(x, y, w, h, clip->m_fLeft * width, clip->m_fTop * height, clip->m_fRight * width,
                              clip->m_fBottom * height);
    }
    quad.m_uColour = Tavik_MultiplyAlphaValue(colour, opacity);
    quad.m_eBlendMode = TAVIK_TRANSLUCENCY_ALPHA_BLEND;
    quad.Render(true);
}

void KX_Menus::DrawBlankBackground(float alpha) {
    Tavik_Overlay_Quad& quad = Tavik_Render::Overlay;
    quad.m_iTextureIndex = -1;
    quad.m_uColour = Tavik_MultiplyAlphaValue(0xFF000000u, alpha);
    quad.m_eBlendMode = TAVIK_TRANSLUCENCY_ALPHA_BLEND;
    quad.SetRectXY(0.0f, 0.0f, static_cast<float>(Tavik_Viewport::Width), static_cast<float>(Tavik_Viewport::Height));
    quad.Render(true);
    Tavik_Render::Platform_FlushDisplay();
}

uint32_t KX_Menus::GetCurrentSelectedColour(float startTime) {
    const float f = 0.7f + 0.3f * std::cos(kPi * (Tavik_Timers::s_fLocalUnscaledTime - startTime));
    // From the highlight's bright colour down towards the rows' own pale green, opaque all the way: the
    // rows print that green at three quarters of full strength, so the lit row stays the brighter one at
    // the pulse's dimmest too.
    constexpr uint32_t kBright = KX_StdMenuBase::kButtonHighlightColour;
    constexpr uint32_t kDim = 0xFF000000u | (KX_StdMenuBase::kButtonColour & 0x00FFFFFFu);
    auto mix = [f](uint32_t shift) {
        const auto bright = static_cast<float>((kBright >> shift) & 0xFFu);
        const auto dim = static_cast<float>((kDim >> shift) & 0xFFu);
        return (static_cast<uint32_t>(Tavik_RoundHalfAwayFromZero(f * bright + (1.0f - f) * dim)) & 0xFFu) << shift;
    };
    return mix(24) | mix(16) | mix(8) | mix(0);
}

int32_t KX_Menus::GetFontHandle(uint32_t fontId) { return fontId < KX_NUM_FONTS ? s_auFontHandles[fontId] : -1; }

void KX_Menus::PlayFMV(const char* name, const char* folder, bool languageTrackAndSubtitles, bool skippable) {
    if (languageTrackAndSubtitles) {
        Tavik_FMVSubtitles::Initialise();
        // A name too long for the path plays without subtitles: cut short it would name another file.
        char path[kSubtitlePathSize] = {};
        const bool fits = name != nullptr && std::strlen(name) + kSubtitlePathFixedLength < kSubtitlePathSize;
        if (fits) {
            Tavik_PrintfToBfrArgs(path, kSubtitlePathSize, true, "subtitle\\%s.tvkBE", name);
        }
        if (fits && Tavik_FileAccess::Platform_FileExists(path)) {
            Tavik_ChunkLoading_System::LoadTavikFile(path, nullptr);
        }
    }
    Platform_PlayFMV(name, folder, languageTrackAndSubtitles, skippable);
    if (languageTrackAndSubtitles) {
        Tavik_FMVSubtitles::Shutdown();
    }
}

void KX_Menus::PlayAttractFMV() { Platform_PlayFMV("attract", "attract", false, true); }
