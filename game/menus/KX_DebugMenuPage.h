// A debug stand-in until the front end's profile and main-menu pages exist: a page id named at boot is
// opened once the start-up sequence has reached the main menu, with the first stored profile (or a
// default one) in local-player slot 0, so a run can drive a settings page from scripted input.
#pragma once

#include "engine/core/Tavik_Base.h"

class KX_DebugMenuPage {
public:
    // Called every front-end update after the menu system's update. Once the main menu is the active top
    // layer it makes sure slot 0 holds a profile and sends the go-to-page action for the requested page;
    // it acts once per run, and never when no page was requested.
    static void OpenIfRequested();
    // The page id named at boot, or -1 for none (console half).
    static int32_t Platform_GetRequestedPage();
    // Forgets that the page was opened (for a new run in the same process).
    static void Reset();

    static bool s_bOpened;
};
