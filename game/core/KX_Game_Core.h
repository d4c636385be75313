// One frame of play: steps every in-game system in its fixed order, handles the local players' pause
// keys and the respawn prompt, runs the screen fades and their actions, keeps the level's status
// (playing, complete, failed) and draws the frame. Also starts and stops the in-game systems around a
// level and creates the local players' client actors.
#pragma once

#include "engine/core/Tavik_Base.h"

class KX_ClientActor_Player;
struct KX_PlayerKeyConfig;

enum KX_FADE_TYPE : int32_t {
    KX_FADE_NONE = 0,
    KX_FADE_OUT = 1,  // to black
    KX_FADE_IN = 2,   // from black
};

enum KX_FADE_ACTION : int32_t {
    KX_FADE_ACTION_NONE = 0,
    KX_FADE_ACTION_LEVEL_COMPLETE = 1,
    KX_FADE_ACTION_RESTART = 2,
    KX_FADE_ACTION_LOAD_CHECKPOINT = 3,
    KX_FADE_ACTION_LEVEL_FAILED = 4,
};

class KX_Game_Core {
public:
    static constexpr int32_t kLevelPlaying = 0;
    static constexpr int32_t kLevelComplete = 1;
    static constexpr int32_t kLevelFailed = -1;
    static constexpr float kFadeDuration = 0.65f;
    static constexpr uint32_t kNoPlayer = 999;
    static constexpr uint32_t kAnyPlayer = 9999;
    // Pages the frame opens.
    static constexpr int32_t kPageBackground = 3;
    static constexpr int32_t kPagePause = 27;
    static constexpr int32_t kPageGameOver = 28;
    static constexpr int32_t kPageLevelFailed = 29;
    // Key-configuration slots the frame reads itself.
    static constexpr uint32_t kSlotSkipCutsceneA = 18;
    static constexpr uint32_t kSlotPause = 23;
    static constexpr uint32_t kSlotSkipCutsceneB = 37;
    static constexpr uint32_t kKeyEscape = 27;

    static void Initialise();
    static void Shutdown();
    // One frame of play: false when it ended early because leaving was requested.
    static bool Update();
    static void Render();
    // The free debug camera of cheats 10 and 11: flies the current camera with the sticks and buttons
    // of player 0's controls (of the second controller with cheat 11 and one local player).
    static void UpdateFlyCam();

    static void TogglePauseState(int32_t page, uint32_t pauser);
    static void RequestGameTimeScale(float scale, int32_t page);
    static void StartFade(KX_FADE_TYPE type, KX_FADE_ACTION action);
    // The same with the type and action as plain numbers (values outside the enumerations run no action).
    static void StartFade(int32_t type, int32_t action) {
        StartFade(static_cast<KX_FADE_TYPE>(type), static_cast<KX_FADE_ACTION>(action));
    }
    static void UpdateFade();
    static void SetLevelComplete();
    static void SetLevelFailed();
    static bool Restart();
    static void ResetLevelStatus();

    static bool IsLocalPlayer(uint32_t guid, int32_t* localIndex = nullptr);
    static KX_ClientActor_Player* GetLocalPlayerByGUID(uint32_t guid);
    static KX_ClientActor_Player* GetLocalPlayerByIdx(uint32_t index);
    static int32_t GetFirstInactiveController();
    static bool AreAllLocalPlayersDead();
    static void CreateLocalPlayers();

    // The fade's opacity this frame (0 clear, 1 black).
    static float GetFadeOpacity();

    // Console half.
    static void Platform_Initialise();
    static void Platform_Update();
    static void Platform_Shutdown();
    static void Platform_CreateLocalPlayer(uint32_t index, KX_ClientActor_Player* player);
    static void Platform_PostCheckpointLoad();
    // Scheme `scheme`'s default mapping, moved onto controller `controller`'s keys and axes.
    static void Platform_FillOutDefaultKeyConfig(KX_PlayerKeyConfig& config, uint32_t scheme, uint32_t controller);

    static bool s_bIsInitialised;
    static int32_t s_eLevelStatus;
    static bool s_bGamePaused;
    static uint32_t s_uPauser;
    static bool s_bExitGameRequested;
    static bool s_bRestartRequested;
    static bool s_bCutsceneCameraControlThisUpdate;
    static KX_FADE_TYPE s_eCurrentFadeType;
    static KX_FADE_ACTION s_eCurrentFadeAction;
    static float s_fFadeProgress;
    static bool s_bDoingFadeAction;
    static float s_fWidescreenBarProgress;
    static float s_fRespawnMenuPeriod;
    static float s_fRespawnMenuTimer;

private:
    static void PlayerInputStep(KX_ClientActor_Player* player, bool& stopLoop);
    static void Unpause();
    static bool IsKeyPressedThisFrame(uint32_t key);
    static void SendMenuAction(int32_t action);
    static void SetCutsceneControllersDisabled(bool disabled);
    // The pulsing warning of a pure client whose server has gone quiet.
    static void RenderDisconnectionWarning();
    // Cheat 5: the current camera's position and orientation printed over the picture.
    static void RenderCameraPosition();
};

// The default control schemes of this console (one scheme of 60 key identifiers).
extern const uint32_t g_axKeyConfigs[1][60];
