// The game layer's spine: the top-level game state (Void, FrontEnd, InGame), the front end's pass of the
// main loop, the network set-up for a game, and level loading and unloading with the engine reset.
#pragma once

#include "engine/core/Tavik_Base.h"

class KX_Core {
public:
    enum GAME_STATE : int32_t { GAME_STATE_VOID = 0, GAME_STATE_FRONTEND = 1, GAME_STATE_INGAME = 2 };

    static void EarlyInitialise();
    static void LateInitialise();
    static void Shutdown();
    static bool MainLoop();

    static void ExecuteState_FrontEnd();
    static void InitialiseNetwork();
    static void ShutdownNetwork();
    static bool LoadLevel();
    // Why the last LoadLevel failed, as the log said it; empty after one that succeeded and before any.
    // Kept apart from the environment loader's own last failure, which the front end's menu world
    // (loaded right after a failed level, on the way back) overwrites.
    static const char16_t* GetLastLevelLoadFailure();
    static bool UnloadLevel();
    static void RestoreAllPlayerSettings();
    static void ForceNextLevelForDbgLevelSelect(const char* levelPath);

    // Console half.
    static void Platform_EarlyInitialise();
    static void Platform_LateInitialise();
    static void Platform_Shutdown();
    static void Platform_DumpMallocInfoAfterReset();
    static bool Platform_Update();
    static uint32_t Platform_GetPreLogoLoadingScreenRenderCount();
    static const char16_t* PlatformGetLevelFileName();
    static void Platform_BeginOnline();
    static void Platform_EndOnline();

    static GAME_STATE s_eGameState;
    static GAME_STATE s_ePendingGameState;
    static bool s_bReadyToQuit;
    static bool s_bSoundSystemUpdatesEnabled;

private:
    static void SwitchState(GAME_STATE state);
};

// A level path forced by the debug level select page; empty when none is pending.
extern char g_szLevelFilePathForDbgLevelSelect[64];
// The path of the environment file to load (a level, or the front end's menu environment):
// KX_LoadEnvironment::DefaultFileToLoad points at it.
extern char g_szFileToLoad[64];
