// The game's front-end driver on top of the engine's menu system: the page table, page groups, the
// start-up sequence from the logo to the main menu, the game's menu actions, the front end's delayed
// requests (start, quit, attract video, ...) and the smaller services that pages call (dialogs, menu
// sounds and rumble, tiles, backgrounds, highlight colour, fonts, full-motion video).
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/menus/KX_MenuPageID.h"

struct Tavik_Bounding_Rectangle;
struct Tavik_TiledTextureInfo;
struct Tavik_MenuAction;
class Tavik_MenuLayer;
class KX_MessageBoxMenu;
class KX_StdMenuBase;

// The menu fonts (one on this console).
enum KX_FontID : uint32_t {
    KX_FONT_MAIN = 0,
    KX_NUM_FONTS = 1,
};

// The kinds of modal dialog, by the warning page's buttons (an accept button answers 1, a cancel
// button 0). Any other value shows no buttons.
enum KX_DIALOG_TYPE : int32_t {
    KX_DIALOG_NONE = 0,
    KX_DIALOG_OK = 2,             // one accept button
    KX_DIALOG_ACCEPT_CANCEL = 3,  // accept and cancel; cancel preselected
    KX_DIALOG_YES_NO = 4,         // yes and no; no preselected
    KX_DIALOG_CANCEL = 5,         // one cancel button
};

// The game's menu action types, handled by the engine's action hook.
enum KX_MENUACTION_TYPE : uint32_t {
    KX_MENUACTION_START_GAME = 100,
    KX_MENUACTION_GOTO_PAGE = 101,
    KX_MENUACTION_CLOSE_MENUS = 102,
    KX_MENUACTION_LOAD_CHECKPOINT = 103,
    KX_MENUACTION_QUIT_TO_FRONTEND = 104,
    KX_MENUACTION_END_LEVEL = 105,
    KX_MENUACTION_QUIT = 106,
    KX_MENUACTION_RESUME = 108,
    KX_MENUACTION_QUIT_NOW = 109,
    KX_MENUACTION_SET_BACK_PAGE = 110,
    KX_MENUACTION_CLOSE_ABOVE = 112,
    KX_MENUACTION_RESTART_LEVEL = 113,
    KX_MENUACTION_CLOSE_LAYER = 114,
    KX_MENUACTION_ATTRACT = 115,
};

class KX_Menus {
public:
    // ---- Page groups (flag bits of RequestMenuGroups) ---------------------------------------------
    static constexpr uint32_t kGroupCommon = 1;
    static constexpr uint32_t kGroupFrontEnd = 2;
    static constexpr uint32_t kGroupInGame = 4;
    static constexpr uint32_t kGroupOnline = 8;  // no pages of its own
    static constexpr int32_t kMenuGroupsFrontEnd = 3;
    static constexpr int32_t kMenuGroupsInGame = 5;
    // The font system's extra spacing between letters, set when the menus start.
    static constexpr float kMenuPixelSpacing = 0.51f;

    // ---- Delayed request codes ----------------------------------------------------------------------
    static constexpr uint32_t kRequestNone = 0;
    static constexpr uint32_t kRequestStartGame = 100;
    static constexpr uint32_t kRequestQuitToFrontEnd = 104;
    static constexpr uint32_t kRequestLevelEnded = 105;
    static constexpr uint32_t kRequestQuit = 106;
    static constexpr uint32_t kRequestClosingVideo = 107;
    static constexpr uint32_t kRequestResume = 108;
    static constexpr uint32_t kRequestUnloadToFrontEnd = 111;
    static constexpr uint32_t kRequestRestartLevel = 113;
    static constexpr uint32_t kRequestAttract = 115;
    static constexpr uint32_t kRequestPushMainMenu = 116;

    // ---- Start-up sequence states (s_uNextMenuInSequence) ---------------------------------------------
    static constexpr uint32_t kSeqStart = 0;
    static constexpr uint32_t kSeqShowLogo = 2;
    static constexpr uint32_t kSeqLogoShown = 4;
    static constexpr uint32_t kSeqLoadBackground = 5;
    static constexpr uint32_t kSeqShowPressStart = 6;
    static constexpr uint32_t kSeqPressStartShown = 7;

    // Seconds without input on the main menu before the attract video plays.
    static constexpr float kAttractDelay = 60.0f;

    // Menu sounds.
    static constexpr uint32_t kSoundBack = 1700;
    static constexpr uint32_t kSoundClick = 1701;
    static constexpr uint32_t kSoundMove = 1702;
    static constexpr float kMenuSoundVolume = 0.7f;

    // ---- Driver ------------------------------------------------------------------------------------------
    static bool Initialise();
    static void Shutdown();
    static bool Update();
    static bool Render();
    static bool ShouldQuit() { return s_bReadyToQuit; }
    // Creates and deletes the pages of the groups; false when nothing changed.
    static bool RequestMenuGroups(uint32_t flags);
    // One or more steps of the start-up sequence; -1 stands for the main menu.
    static bool HandleFrontendLoadSequence(int32_t pageId);
    static void SetDelayedRequest(uint32_t code);
    // Adds the page's layer on top; -1, an id outside the table and an empty slot add nothing.
    static bool LoadPage(int32_t pageId);
    // Closes every layer at once.
    static void ClearAll();
    static bool RequestUnpause();
    // The page registered under an id, or null (also for ids outside the table).
    static Tavik_MenuLayer* GetPage(int32_t pageId);
    // The id under which a layer is registered, or -1.
    static int32_t GetPageID(const Tavik_MenuLayer* layer);
    // Pages register themselves from their constructors and clear their slot when destroyed.
    static void RegisterPage(int32_t pageId, Tavik_MenuLayer* page);
    static void UnregisterPage(const Tavik_MenuLayer* page);
    // Deletes the page of an id when present, taking it off the layer stack first.
    static void DeletePage(int32_t pageId);

    // ---- Services -------------------------------------------------------------------------------------
    // Hands the menu system an action of the type (the rest of the record as given, else zero) as if
    // the caller had sent it; true when the system handled it.
    static bool SendMenuAction(uint32_t type, Tavik_MenuLayer* caller = nullptr, Tavik_MenuLayer* target = nullptr,
                               uint32_t parameter = 0);
    static void PlayMenuSound(uint32_t soundId, float volume = kMenuSoundVolume, float pitch = 1.0f);
    static void PlayMenuRumble();
    // Hides the message box at once and opens the warning page over the caller; the caller (null for
    // none) gets DialogReturn(id, answer) when the dialog closes. A null title shows the standard one.
    static void ShowModalDialog(KX_StdMenuBase* caller, KX_DIALOG_TYPE type, uint32_t id, const char16_t* text,
                                const char16_t* title);
    // Pushes the message box over the caller, or raises it with the new text when it is shown already.
    static void ShowMessageBox(Tavik_MenuLayer* caller, const char16_t* text, bool (*canClose)());
    // Closes a shown message box at once, without its closing transition.
    static void HideMessageBox();
    // Draws a tile of a tiled texture (or, without one, a plain quad) on the shared overlay quad between
    // two corners given as fractions of the screen, in the colour with its alpha scaled by opacity. The
    // flips swap the tile's texture coordinates top to bottom and left to right; the clip rectangle
    // (fractions of the screen, may be null) cuts the quad and its texture coordinates.
    static void RenderTile(const Tavik_TiledTextureInfo* tile, uint32_t colour, float opacity, float left, float top,
                           float right, float bottom, bool flipVertical, bool flipHorizontal,
                           const Tavik_Bounding_Rectangle* clip);
    static void DrawBlankBackground(float alpha);
    // The pulsing highlight colour (ARGB), one period every 2 s from startTime.
    static uint32_t GetCurrentSelectedColour(float startTime);
    static int32_t GetFontHandle(uint32_t fontId);
    static float GetFontScale() { return s_fFontScale; }
    static void PlayFMV(const char* name, const char* folder, bool languageTrackAndSubtitles, bool skippable);
    static void PlayAttractFMV();

    // ---- Console half ----------------------------------------------------------------------------------
    static void Platform_Initialise();
    static void Platform_RequestMenuGroups(uint32_t flags);
    static void Platform_PlayFMV(const char* name, const char* folder, bool languageTrack, bool skippable);
    // True when every local player's controller (and Nunchuk) is present.
    static bool Platform_CheckMissingController();
    // The last check's answer, without stepping its timers: the missing-controller box's may-close
    // test (the check itself runs once a frame in Update; run again by the box it would count every
    // frame twice, and the box would leave after half its time).
    static bool Platform_IsNothingMissing();
    static const char16_t* Platform_GetMissingControllerMessage(int32_t controller);
    // Which local player's controller drives the menus; 9999 stands for controller 0.
    static void Platform_GiveControlToPlayer(uint32_t localPlayer);
    static const char16_t* Platform_GetContinueKeyMessage() { return nullptr; }
    // A second dialog text per dialog type; none on this console.
    static const char16_t* Platform_GetDialogText(KX_DIALOG_TYPE /*type*/) { return nullptr; }
    static const char16_t* Platform_GetStandardHelpText();
    static const char16_t* Platform_GetBuildID() { return nullptr; }
    static bool Platform_UseOnScreenKeyboard() { return true; }
    static bool Platform_AllowDebugMenus() { return false; }

    // ---- State ---------------------------------------------------------------------------------------------
    static Tavik_MenuLayer* s_apxPages[KX_MENUPAGE_COUNT];
    static uint32_t s_uCurrentMenus;
    static uint32_t s_uNextMenuInSequence;
    static uint32_t s_uDelayedRequest;
    static uint32_t s_uDelayedRequest2;
    static bool s_bReadyToQuit;
    static bool s_bShouldStartGame;
    static bool s_bLoadingFrontend;
    static bool s_bHasShownLegalScreen;
    static bool s_bLoadingCreditsEnvironment;
    static bool s_bDisplayingLogos;
    static bool s_bDisplayingLogoFMVs;
    static bool s_bNoUnpauseOrObjectives;
    static bool s_bPlayingEndCutscene;
    static bool s_bEnableAttractMode;
    static float s_fAttractTimer;
    static Tavik_MenuAction s_xBackAction;
    static bool s_bMenuSoundsEnabled;
    static float s_fMenuSoundVolume;
    static int32_t s_auFontHandles[KX_NUM_FONTS];
    static float s_fFontScale;
    static KX_MessageBoxMenu s_xMessageBoxMenu;
    // The controller the menus listen to (set by Platform_GiveControlToPlayer; 9999 is controller 0).
    static uint32_t s_uPlayerInControl;
    // The page id LoadPage was last asked for (-1: none yet).
    static int32_t s_iLastPageLoaded;
};
