/*
 * Turns the drive's status into a disc error and, when there is one, keeps the caller inside a
 * loop that draws complete frames of its own until the error has gone. The way in pauses rumble
 * and sound, takes the graphics mutex and switches screen clearing on; the way out undoes this
 * once the loop has ended. The error code and the drive status are kept apart, because a busy
 * drive says nothing new about the disc.
 */
#include "engine/platform/Tavik_PlatformFileAccessUtils.h"

#include "console/disc.h"
#include "console/os.h"
#include "console/video.h"
#include "engine/core/Tavik_CallTrace.h"
#include "engine/input/Tavik_Input.h"
#include "engine/input/Tavik_Rumble_System.h"
#include "engine/platform/Tavik_GX.h"
#include "engine/platform/Tavik_Wii_HomeButtonMenu.h"
#include "engine/platform/Tavik_Wii_ROMFont.h"
#include "engine/render/Tavik_Render.h"
#include "engine/sound/Tavik_Sound_System.h"

namespace {

constexpr int16_t kMessageFontSize = 24;
constexpr int32_t kMessageX = 50;
constexpr int32_t kMessageY = 175;

void DrawEmptyFrame() {
    TAVIK_TRACED(Tavik_Render::BeginFrame());
    TAVIK_TRACED(Tavik_Render::EndFrame());
}

}  // namespace

// A busy drive falls into the default case and reads as no error, so the loop in CheckDiscStatus
// has to test for busy itself.
int32_t Tavik_PlatformFileAccessUtils::GetDiscError(int32_t iDriveStatus) {
    switch (iDriveStatus) {
        case console::disc::kStatusFatalError:
        case console::disc::kStatusRetry:
            return DISC_ERROR_UNREADABLE;
        case console::disc::kStatusNoDisc:
            return DISC_ERROR_NO_DISC;
        case console::disc::kStatusWrongDisc:
            return DISC_ERROR_WRONG_DISC;
        default:
            return DISC_ERROR_NONE;
    }
}

bool Tavik_PlatformFileAccessUtils::CheckDiscStatus(BINK* pxVideo) {
    int32_t iError = GetDiscError(console::disc::GetDriveStatus());
    if (iError == DISC_ERROR_NONE) {
        return false;
    }

    // Freeze the game: rumble motors stop, every sound pauses.
    if (Tavik_Rumble_System::s_bInitialised) {
        // Set ahead of Update, so that this one call already runs with the pause on.
        Tavik_Rumble_System::s_bPaused = true;
        TAVIK_TRACED(Tavik_Rumble_System::Update());
    }
    TAVIK_TRACED(Tavik_Sound_System::PauseAllSystems(false));
    // A playing video's own sound goes silent; its player sets the volume again when it goes on.
    if (pxVideo != nullptr) {
        console::video::GetKit().SetVolume(pxVideo, 0, 0);
    }

    // The home-button menu stays usable while the message is shown.
    const bool bWithHomeButtonMenu = Tavik_Wii_HomeButtonMenu::s_bInitialised && Tavik_GX::ReadyToDraw();
    // Read before Allow(true) changes it; the permission is withdrawn at the end only if it was
    // off here.
    const bool bMenuWasAllowed = Tavik_Wii_HomeButtonMenu::IsAllowed();
    if (bWithHomeButtonMenu) {
        Tavik_Wii_HomeButtonMenu::Allow(true);
    }

    Tavik_Wii_ROMFont::SetSize(kMessageFontSize, 0);
    // Held until the last empty frame is done, so a return added in between would leave the mutex
    // locked.
    TAVIK_TRACED(Tavik_GX::LockMutex());
    console::os::Report("Disc error detected.\n");
    const bool bScreenClearWas = Tavik_Render::s_bEnableScreenClear;
    Tavik_Render::s_bEnableScreenClear = true;
    DrawEmptyFrame();

    int32_t iDriveStatus = console::disc::kStatusReady;
    // The body runs before the drive is asked again, so the message is drawn at least once. Going
    // from no disc to busy keeps error 1 on screen; a wrong disc then changes it to 2, and a ready
    // drive gives 0 and ends the loop, unless the home-button menu is still open.
    do {
        if (bWithHomeButtonMenu) {
            TAVIK_TRACED(Tavik_Input::Update());
        }
        TAVIK_TRACED(Tavik_Render::BeginFrame());
        TAVIK_TRACED(Tavik_Wii_ROMFont::RenderString(kMessageX, kMessageY, 0, PlatformProject_GetDiscErrorString(iError)));
        if (bWithHomeButtonMenu) {
            TAVIK_TRACED(Tavik_Wii_HomeButtonMenu::Render());
        }
        TAVIK_TRACED(Tavik_Render::EndFrame());
        // While the drive is busy the last error stands.
        iDriveStatus = console::disc::GetDriveStatus();
        if (iDriveStatus != console::disc::kStatusBusy) {
            iError = GetDiscError(iDriveStatus);
        }
    } while (iError != DISC_ERROR_NONE || iDriveStatus == console::disc::kStatusBusy ||
             (bWithHomeButtonMenu && Tavik_Wii_HomeButtonMenu::IsActive()));

    // These frames carry no message and are drawn while clearing is still on, before the caller's
    // setting returns.
    DrawEmptyFrame();
    DrawEmptyFrame();
    Tavik_Render::s_bEnableScreenClear = bScreenClearWas;
    TAVIK_TRACED(Tavik_GX::UnlockMutex());
    console::os::Report("Disc error resolved.\n");
    if (bWithHomeButtonMenu && !bMenuWasAllowed) {
        Tavik_Wii_HomeButtonMenu::Allow(false);
    }
    TAVIK_TRACED(Tavik_Sound_System::UnpauseAllSystems());
    Tavik_Rumble_System::s_bPaused = false;
    return true;
}
