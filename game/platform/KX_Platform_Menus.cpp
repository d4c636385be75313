// The console half of the front-end driver: the menu font, the console's save-data error pages, the
// missing-controller check, the screen for damaged flash memory, menu control and video playback.
#include "game/menus/KX_Menus.h"

#include <cstring>

#include "console/fatal.h"
#include "engine/core/Tavik_PrintfToBfr.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/input/Tavik_Input.h"
#include "engine/menu/Tavik_MenuSystem.h"
#include "engine/platform/Tavik_GX.h"
#include "engine/platform/Tavik_Wii_Bink.h"
#include "engine/platform/Tavik_Wii_Controller.h"
#include "engine/platform/Tavik_Wii_NAND.h"
#include "engine/render/Tavik_Texture_Management.h"
#include "engine/text/Tavik_FMVSubtitles.h"
#include "engine/text/Tavik_Font_System.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/core/KX_Connection.h"
#include "game/core/KX_Settings.h"
#include "game/menus/KX_LogoLayer.h"
#include "game/menus/KX_Menu_Wii_Error.h"
#include "game/platform/KX_MenuWiiInput.h"

namespace {

// The console's texts for errors and controllers.
constexpr uint32_t kConsoleTextPage = 117719;
constexpr int32_t kRemoteMissingText = 4;
constexpr int32_t kFlashCorruptText = 14;
constexpr int32_t kNothingMissing = -1;
// A dropout shorter than this is not reported; once reported, the text stays this long after the
// remote is back.
constexpr float kDisconnectGrace = 0.1f;
constexpr float kReconnectLinger = 2.0f;

constexpr uint32_t kMenuFontResetGroup = 1;
constexpr uint32_t kFlashCorruptForeground = 0xFFFFFF00u;  // white, RGBA
constexpr uint32_t kFlashCorruptBackground = 0x000000FFu;  // black, RGBA
constexpr uint32_t kFlashCorruptMessageSize = 256;

// Video paths are "ntsc/<folder>/<name>" in a buffer of this many characters.
constexpr uint32_t kVideoPathSize = 31;

const char* g_szLastFilenameNoExt = nullptr;

// On a 4:3 screen the attract video is widened to 4/3 of the screen's width with its sides cut off,
// and every other video is letterboxed to three quarters of the screen's height. A 16:9 screen shows
// them as they are.
void VideoSizeCallback(Tavik_Wii_Bink::Movie_Render_Params& params) {
    if (params.m_bWidescreen) {
        return;
    }
    const float screenWidth = static_cast<float>(Tavik_GX::GetScreenWidth());
    const float screenHeight = static_cast<float>(Tavik_GX::GetScreenHeight());
    if (g_szLastFilenameNoExt != nullptr && std::strcmp(g_szLastFilenameNoExt, "attract") == 0) {
        params.m_fDestWidth = screenWidth * 4.0f / 3.0f;
        params.m_fDestX = (screenWidth - params.m_fDestWidth) / 2.0f;
    } else {
        params.m_fDestHeight = screenHeight * 0.75f;
        params.m_fDestY = (screenHeight - params.m_fDestHeight) / 2.0f;
    }
}

struct ErrorPageTexts {
    int32_t m_iPageID;
    int32_t m_aiStrings[3];
};
constexpr ErrorPageTexts kErrorPages[] = {
    {KX_MENUPAGE_WII_ERROR_A, {11, 12, 13}},
    {KX_MENUPAGE_WII_ERROR_B, {5, 6, 7}},
    {KX_MENUPAGE_WII_ERROR_C, {8, 6, 7}},
};

bool IsRemoteConnected(uint32_t slot) {
    const auto* controller = static_cast<const Tavik_Wii_Controller*>(Tavik_Input::GetController(slot));
    return controller != nullptr && controller->IsConnected();
}

bool HasNunchuk(uint32_t slot) {
    const auto* controller = static_cast<const Tavik_Wii_Controller*>(Tavik_Input::GetController(slot));
    return controller != nullptr && controller->HasNunchuk();
}

uint32_t NumberOfLocalPlayers() {
    const uint32_t players = KX_Settings::s_uNumberOfLocalPlayers;
    return players < Tavik_Input::MAX_CONTROLLERS ? players : Tavik_Input::MAX_CONTROLLERS;
}

const char16_t* ConsoleText(int32_t index) {
    const Tavik_LocalisedText_Page* page = Tavik_LocalisedText::GetPage(kConsoleTextPage);
    const char16_t* text = page != nullptr ? page->GetString(index) : nullptr;
    return text != nullptr ? text : u"";
}

// The flash memory is damaged: show the console's message and stop.
void OpenCorruptScreen(int32_t /*result*/) {
    char message[kFlashCorruptMessageSize] = {};
    Tavik_PrintfToBfrArgs(message, kFlashCorruptMessageSize, true, "%S", ConsoleText(kFlashCorruptText));
    console::os::Fatal(kFlashCorruptForeground, kFlashCorruptBackground, message);
}

}  // namespace

// The Nunchuk texts of the four local players.
const int32_t aiNUNCHUK_DISCONNECT_MESSAGES[4] = {0, 1, 2, 3};
int32_t g_iMissingControllerMessage = kNothingMissing;
float g_fDisconnectTimer = 0.0f;
float g_fReconnectTimer = 0.0f;

void KX_Menus::Platform_Initialise() {
    Tavik_Wii_NAND::s_pfnNANDCorruptCallback = OpenCorruptScreen;
    Tavik_Texture_Management::LoadTavikFileUsingResetGroup("Graphics\\PAL_13.tvkBE", kMenuFontResetGroup);
    s_auFontHandles[KX_FONT_MAIN] = Tavik_Font_System::GetFontHandle("\\fonts\\XboxPC_13");
    s_fFontScale = 1.0f;
}

void KX_Menus::Platform_RequestMenuGroups(uint32_t flags) {
    if ((flags & kGroupFrontEnd) != 0) {
        if ((s_uCurrentMenus & kGroupFrontEnd) != 0) {
            return;
        }
        const bool textsLoaded = Tavik_LocalisedText::GetPage(kConsoleTextPage) != nullptr;
        for (const ErrorPageTexts& entry : kErrorPages) {
            if (GetPage(entry.m_iPageID) != nullptr) {
                continue;
            }
            auto* page = new (std::nothrow) KX_Menu_Wii_Error(entry.m_iPageID);
            if (page != nullptr && textsLoaded) {
                page->SetTexts(ConsoleText(entry.m_aiStrings[0]), ConsoleText(entry.m_aiStrings[1]),
                               ConsoleText(entry.m_aiStrings[2]));
            }
        }
        return;
    }
    if (s_uCurrentMenus != 0) {
        for (const ErrorPageTexts& entry : kErrorPages) {
            DeletePage(entry.m_iPageID);
        }
    }
}

bool KX_Menus::Platform_CheckMissingController() {
    g_iMissingControllerMessage = kNothingMissing;
    const uint32_t players = NumberOfLocalPlayers();
    bool remoteMissing = false;
    for (uint32_t slot = 0; slot < players; ++slot) {
        if (!IsRemoteConnected(slot)) {
            remoteMissing = true;
        }
    }
    if (remoteMissing) {
        g_fDisconnectTimer += Tavik_Timers::s_fActualFrameTime;
        // A dropout only counts once it has lasted a moment; only then does the text linger after it.
        if (g_fDisconnectTimer > kDisconnectGrace) {
            g_iMissingControllerMessage = kRemoteMissingText;
            g_fReconnectTimer = kReconnectLinger;
        }
    } else if (g_fReconnectTimer > 0.0f) {
        g_iMissingControllerMessage = kRemoteMissingText;
        g_fReconnectTimer -= Tavik_Timers::s_fActualFrameTime;
    } else {
        g_fDisconnectTimer = 0.0f;
        for (uint32_t slot = 0; slot < players; ++slot) {
            if (!HasNunchuk(slot)) {
                g_iMissingControllerMessage = aiNUNCHUK_DISCONNECT_MESSAGES[slot];
            }
        }
    }
    return g_iMissingControllerMessage == kNothingMissing;
}

bool KX_Menus::Platform_IsNothingMissing() { return g_iMissingControllerMessage == kNothingMissing; }

const char16_t* KX_Menus::Platform_GetMissingControllerMessage(int32_t /*controller*/) {
    return ConsoleText(g_iMissingControllerMessage);
}

const char16_t* KX_Menus::Platform_GetStandardHelpText() { return Tavik_LocalisedText::GetString(961); }

void KX_Menus::Platform_GiveControlToPlayer(uint32_t localPlayer) {
    // The pointer device serves this player's controller.
    s_uPlayerInControl = localPlayer;
}

void KX_Menus::Platform_PlayFMV(const char* name, const char* folder, bool languageTrack, bool skippable) {
    int32_t soundTrack = 0;
    if (languageTrack) {
        soundTrack = Tavik_LocalisedText::GetCurrentLanguage();
        if (soundTrack == TAVIK_LANGUAGE_AMERICAN) {
            soundTrack = TAVIK_LANGUAGE_ENGLISH;
        }
    }
    char path[kVideoPathSize] = {};
    if (folder != nullptr) {
        Tavik_PrintfToBfrArgs(path, kVideoPathSize, true, "%s/%s/%s", "ntsc", folder, name);
    } else {
        Tavik_PrintfToBfrArgs(path, kVideoPathSize, true, "%s/%s", "ntsc", name);
    }
    g_szLastFilenameNoExt = name;
    if (Tavik_Wii_Bink::PlayFMV(path, soundTrack, skippable, VideoSizeCallback,
                                Tavik_FMVSubtitles::RenderSubtitleByTime) < 0) {
        KX_Connection::Log(2, u"Video %S is not on the disc", path);
    }
    g_szLastFilenameNoExt = nullptr;
}

bool KX_LogoLayer::Platform_IsDrawingAllowed() { return !Tavik_GX::IsInitialised() || Tavik_GX::ReadyToDraw(); }
