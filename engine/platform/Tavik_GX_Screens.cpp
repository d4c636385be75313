#include "engine/platform/Tavik_GX_Screens.h"

#include "engine/platform/Tavik_GX.h"
#include "engine/platform/Tavik_Wii_HomeButtonMenu.h"
#include "engine/platform/Tavik_Wii_StrapReminder.h"

namespace {

void StartScreens() {
    Tavik_Wii_StrapReminder::Start();
    // The menu loads its files while it sets up and may draw meanwhile, so the reminder lets it.
    Tavik_Wii_StrapReminder::s_bInsideStrapReminder = true;
    Tavik_Wii_HomeButtonMenu::Initialise();
    Tavik_Wii_StrapReminder::s_bInsideStrapReminder = false;
}

void ShutdownScreens() {
    Tavik_Wii_HomeButtonMenu::Shutdown();
    Tavik_Wii_StrapReminder::Shutdown();
}

// Others draw once the reminder has completely finished, or while it lets a service that it calls draw
// or load.
bool ReminderLetsOthersDraw() {
    return Tavik_Wii_StrapReminder::s_bCompletelyDoneStrap || Tavik_Wii_StrapReminder::s_bInsideStrapReminder;
}

}  // namespace

void Tavik_GX_Screens::Install() {
    Tavik_GX_ScreenHooks xHooks;
    xHooks.pfnStart = StartScreens;
    xHooks.pfnShutdown = ShutdownScreens;
    xHooks.pfnTakeFrameStart = Tavik_Wii_StrapReminder::TakeFrameStart;
    xHooks.pfnEndOfFrame = Tavik_Wii_HomeButtonMenu::Render;
    xHooks.pfnLetOthersDraw = ReminderLetsOthersDraw;
    Tavik_GX::SetScreenHooks(xHooks);
}
