/*
 * Chooses the next front-end page from the reason the last connection ended, stopping only for a
 * key press or a message. OnActivate copies the shared termination reason; Update keeps that copy
 * current, sets s_eNextPage and then waits, shows a dialog or calls HandOver. DialogReturn and the
 * continue key also end in HandOver, which closes the page, consumes s_eNextPage and starts the
 * load sequence.
 */
#include "game/menus/KX_InitialMenu.h"

#include "engine/core/Tavik_GetHashID.h"
#include "engine/menu/Tavik_MenuElement.h"
#include "engine/menu/Tavik_MenuSystem.h"
#include "engine/render/Tavik_Texture_Management.h"
#include "engine/text/Tavik_Font_System.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/core/KX_Connection.h"
#include "game/core/KX_Game_Core.h"
#include "game/core/KX_Settings.h"
#include "game/menus/KX_LoadingScreen.h"
#include "game/menus/KX_MenuElement_Frame.h"
#include "game/menus/KX_MenuPageID.h"
#include "game/menus/KX_MenuStyle.h"
#include "game/menus/KX_Menus.h"

int32_t KX_InitialMenu::s_eNextPage = KX_MENUPAGE_MAIN;
bool KX_InitialMenu::s_bLegalScreenShown = false;

namespace {

constexpr int32_t kStoryGame = 0;
constexpr int32_t kMultiplayerGame = 1;
// A story level was just completed.
constexpr int32_t kLevelStatusCompleted = 1;
// Compared with s_uLevel as it stands: completing level 12 leads to the mini credits, completing
// level 11 to the debriefing.
constexpr uint32_t kLastLevel = 12;
constexpr uint32_t kPictureResetGroup = 1;
constexpr const char* kFirstPicture = "\\FrontEnd\\Legal.tga";
constexpr const char* kLaterPicture = "\\FrontEnd\\Loading.tga";
constexpr uint32_t kPromptFormat = 0x43u;
constexpr uint32_t kPromptRGB = 0x878993u;

bool IsStartReason(int32_t reason) {
    return reason == KX_Connection::TERMINATION_START || reason == KX_Connection::TERMINATION_ATTRACT_VIDEO;
}

// A reason with a text of the language files always has a message, even while the text is missing.
const char16_t* TextOrEmpty(int32_t stringId) {
    const char16_t* text = Tavik_LocalisedText::GetString(stringId);
    return text != nullptr ? text : u"";
}

}  // namespace

KX_InitialMenu::KX_InitialMenu() : KX_StdMenuBase(KX_MENUPAGE_INITIAL, u"", false) { m_pxBackAction = nullptr; }

// Covers a page destroyed without being deactivated. An index of -1 means no texture is held, so
// one already released by OnDeactivate is not destroyed twice.
KX_InitialMenu::~KX_InitialMenu() {
    if (m_iTextureIndex != -1) {
        Tavik_Texture_Management::DestroyTexture(m_iTextureIndex);
        m_iTextureIndex = -1;
    }
}

// The result decides whether Update shows a dialog. Reason 9 gives string 330 and so a dialog;
// reason 5 is not listed, gives null and lets the page hand over at once.
const char16_t* KX_InitialMenu::GetMultiplayerMessage(int32_t reason) {
    switch (reason) {
        case 2:
            return TextOrEmpty(327);
        case 3:
            return TextOrEmpty(328);
        case 8:
            return Platform_GetServerFullMessage();
        case 9:
            return TextOrEmpty(330);
        case 10:
            return TextOrEmpty(331);
        case 11:
        case 103:
            return Platform_GetTimeoutMessage();
        case 12:
        case 13:
        case 105:
            return TextOrEmpty(333);
        case 102:
            return TextOrEmpty(334);
        case 114:
            return Platform_GetNetCableDisconnectMessage();
        default:
            return nullptr;
    }
}

bool KX_InitialMenu::OnActivate() {
    m_iTerminationReason = KX_Connection::s_iTerminationReason;
    m_bDialogShown = false;
    if (IsStartReason(m_iTerminationReason) && Platform_ShouldWaitForKeypress()) {
        KX_Menus::Platform_GiveControlToPlayer(0);
        const char* picture = s_bLegalScreenShown ? kLaterPicture : kFirstPicture;
        m_iTextureIndex = Tavik_Texture_Management::GetIndexFromHashID(Tavik_GetHashID_IgnoreExtension(picture));
        if (m_iTextureIndex == -1) {
            m_iTextureIndex = Tavik_Texture_Management::AddTextureWithResetGroup(picture, kPictureResetGroup, nullptr);
            Tavik_Texture_Management::LoadTextures();
        }
        // Static, so it outlives the page: later activations that wait for a key use
        // kLaterPicture.
        s_bLegalScreenShown = true;
    }
    const bool result = KX_StdMenuBase::OnActivate();
    if (m_pxFrame != nullptr) {
        m_pxFrame->SetVisible(false);
    }
    return result;
}

bool KX_InitialMenu::OnDeactivate() {
    if (m_iTextureIndex != -1) {
        Tavik_Texture_Management::DestroyTexture(m_iTextureIndex);
        m_iTextureIndex = -1;
    }
    // Update switches attract mode on in every frame spent waiting for a key, so leaving the page
    // has to switch it off.
    KX_Menus::s_bEnableAttractMode = false;
    return KX_StdMenuBase::OnDeactivate();
}

void KX_InitialMenu::HandOver() {
    // A closed phase fails the active test in Update, so the page cannot hand over a second time
    // from there.
    m_ePhase = TAVIK_MENULAYER_CLOSED;
    const int32_t nextPage = s_eNextPage;
    // The choice is used once: the next visit starts from the main menu again.
    s_eNextPage = KX_MENUPAGE_MAIN;
    KX_Menus::HandleFrontendLoadSequence(nextPage);
}

bool KX_InitialMenu::Update() {
    if (m_iTerminationReason == KX_Connection::TERMINATION_ATTRACT_VIDEO) {
        // Back from the attract video: a story game again, waiting as at power-on.
        KX_Settings::s_eGameType = kStoryGame;
        // Both the shared reason and the local copy are rewritten. If only the copy changed, the
        // comparison below would see a new reason and put the attract value back.
        KX_Connection::s_iTerminationReason = KX_Connection::TERMINATION_START;
        m_iTerminationReason = KX_Connection::TERMINATION_START;
        KX_Menus::Platform_GiveControlToPlayer(0);
    }
    bool reasonChanged = false;
    const int32_t currentReason = KX_Connection::s_iTerminationReason;
    // Zero is ignored, so a cleared shared reason does not wipe the copy. A new reason forgets the
    // dialog already shown: if 3 is on display and 9 arrives, the message for 9 is shown as well,
    // even though this page is not the top layer at that moment.
    if (currentReason != 0 && currentReason != m_iTerminationReason) {
        m_bDialogShown = false;
        m_iTerminationReason = currentReason;
        reasonChanged = true;
    }
    if (m_ePhase != TAVIK_MENULAYER_ACTIVE || (!Tavik_MenuSystem::GetIsTopLayer(this) && !reasonChanged)) {
        return KX_StdMenuBase::Update();
    }
    // Being here with a dialog already shown and no new reason means this page is the top layer
    // again, so the dialog has gone and nothing is left to wait for.
    if (m_bDialogShown) {
        HandOver();
        return KX_StdMenuBase::Update();
    }

    const char16_t* message = nullptr;
    // The first matching case wins: the console hook, then multiplayer, then the credits, then a
    // completed level. If none matches, s_eNextPage keeps the value it had.
    if (!Platform_HandleTerminationReason(m_iTerminationReason)) {
        if (KX_Settings::s_eGameType == kMultiplayerGame) {
            s_eNextPage = KX_MENUPAGE_MAIN;
            message = GetMultiplayerMessage(m_iTerminationReason);
        } else if (KX_Menus::s_bLoadingCreditsEnvironment) {
            s_eNextPage = KX_MENUPAGE_CREDITS;
        } else if (KX_Connection::s_eGameflowState == KX_GAMEFLOW_CONNECTED &&
                   KX_Game_Core::s_eLevelStatus == kLevelStatusCompleted) {
            // A completed story level leaves the flow resting in Connected, between levels.
            s_eNextPage = KX_Settings::s_uLevel == kLastLevel ? KX_MENUPAGE_MINI_CREDITS : KX_MENUPAGE_DEBRIEF_BASE;
        }
    }

    // Tested before the message, so a start reason never opens a dialog.
    if (m_iTerminationReason == KX_Connection::TERMINATION_START) {
        if (Platform_ShouldWaitForKeypress()) {
            KX_Menus::s_bEnableAttractMode = true;
            const bool result = KX_StdMenuBase::Update();
            // Set after the base update, so that this rectangle is the one that stands when the
            // function returns.
            m_xPageRect = Tavik_Bounding_Rectangle{0.2f, 0.2f, 0.8f, 0.8f};
            return result;
        }
        HandOver();
    } else if (message != nullptr) {
        KX_Menus::ShowModalDialog(this, KX_DIALOG_OK, 0, message, nullptr);
        m_bDialogShown = true;
    } else {
        HandOver();
    }
    return KX_StdMenuBase::Update();
}

// The dialog has only an OK button, so its id and result make no difference.
bool KX_InitialMenu::DialogReturn(uint32_t /*dialogId*/, uint32_t /*result*/) {
    HandOver();
    return true;
}

bool KX_InitialMenu::HandleControllerInput(int32_t device) {
    // The key is checked last, so the console hook is asked only while the page is really waiting.
    // Otherwise input takes the normal menu path.
    if (Platform_ShouldWaitForKeypress() && m_iTerminationReason == KX_Connection::TERMINATION_START &&
        Platform_CheckContinueKey(device)) {
        Platform_OnFinishStartScreen(device);
        HandOver();
        return true;
    }
    return KX_StdMenuBase::HandleControllerInput(device);
}

bool KX_InitialMenu::Render() {
    // When not waiting, the plain layer is drawn and no picture or prompt appears.
    if (!Platform_ShouldWaitForKeypress() || m_iTerminationReason != KX_Connection::TERMINATION_START) {
        return Tavik_MenuLayer::Render();
    }
    KX_LoadingScreen::RenderFullScreenGraphic(m_iTextureIndex, false);
    const char16_t* prompt = KX_Menus::Platform_GetContinueKeyMessage();
    if (prompt != nullptr) {
        Tavik_Font_System::SetFont(KX_Menus::GetFontHandle(KX_FONT_MAIN));
        // The colour is made opaque first and then scaled by m_fAlpha, so the prompt fades with
        // the page.
        Tavik_Font_System::PrintLongString(prompt, nullptr, g_xButtonPromptTextPosition.x,
                                           g_xButtonPromptTextPosition.y, 1.0f, KX_Menus::GetFontScale(),
                                           Tavik_MultiplyAlphaValue(0xFF000000u | kPromptRGB, m_fAlpha),
                                           kPromptFormat);
    }
    return true;
}
