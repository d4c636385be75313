// The game's menu system and front end.
// Not built yet: a shell with its real name, so start-up, reset, shutdown and the frame order run.
#pragma once

#include "engine/core/Tavik_Base.h"

class KX_Menus {
public:
    static void Initialise();
    static void Shutdown();
    static void Update();
    static void Render();
    static bool ShouldQuit();
    static void RequestMenuGroups(int32_t groups);
    static void HandleFrontendLoadSequence(int32_t pageId);
    static bool Platform_AllowDebugMenus();
    static bool s_bShouldStartGame;
    static bool s_bDisplayingLogoFMVs;
    // What ShouldQuit answers until the menus exist.
    static bool s_bShouldQuit;
};
