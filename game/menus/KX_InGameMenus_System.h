// The menu actions shared by the pages that come up over play (return to the game, resume at once, quit
// to the front end) and the in-game menus' console hook.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/menu/Tavik_MenuAction.h"

class KX_InGameMenus_System {
public:
    // Whether the developers' cheats are offered without being unlocked; never on this console.
    static bool Platform_AreDeveloperCheatsAvailable() { return false; }
};

// Leaves the pause pages through the driver's unpause request (which the game-over pages can block).
extern const Tavik_MenuAction g_xReturnToGame;
// Closes every menu and resumes play.
extern const Tavik_MenuAction g_xDefinitelyReturnToGame;
// Closes every menu and leaves the game for the front end.
extern const Tavik_MenuAction g_xQuitGame;
