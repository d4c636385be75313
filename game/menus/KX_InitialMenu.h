// The press-start page between the menu background and the main menu. It decides which page comes
// next: normally the main menu, after a completed story level the debriefing (or after the last level
// the mini credits), and after a dropped multiplayer game a message first. On this console it waits for
// no key and is passed through in its first active update.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/menus/KX_StdMenuBase.h"

class KX_InitialMenu : public KX_StdMenuBase {
public:
    KX_InitialMenu();
    ~KX_InitialMenu() override;

    bool Update() override;
    bool Render() override;
    bool OnActivate() override;
    bool OnDeactivate() override;
    bool HandleControllerInput(int32_t device) override;
    bool DialogReturn(uint32_t dialogId, uint32_t result) override;

    // The message for a multiplayer game that ended with a termination reason; null for none.
    static const char16_t* GetMultiplayerMessage(int32_t reason);

    // ---- Console half ------------------------------------------------------------------------------------
    static bool Platform_ShouldWaitForKeypress() { return false; }
    static bool Platform_HandleTerminationReason(int32_t /*reason*/) { return false; }
    static bool Platform_CheckContinueKey(int32_t device);
    static bool Platform_OnFinishStartScreen(int32_t /*device*/) { return false; }
    static const char16_t* Platform_GetServerFullMessage();
    // This console has no text for these two, but they still have a message: an empty one, which
    // still shows its dialog (null would mean no message at all).
    static const char16_t* Platform_GetTimeoutMessage() { return u""; }
    static const char16_t* Platform_GetNetCableDisconnectMessage() { return u""; }

    // The page the press-start page hands over to (the main menu unless a level just ended).
    static int32_t s_eNextPage;
    static bool s_bLegalScreenShown;

    int32_t m_iTerminationReason = 0;
    bool m_bDialogShown = false;
    int32_t m_iTextureIndex = -1;

private:
    // Closes the page at once and lets the start-up sequence open the next page.
    void HandOver();
};
