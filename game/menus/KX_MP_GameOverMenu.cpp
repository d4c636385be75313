/*
 * Runs the end of a multiplayer round as a small timed state machine on top of the scores page.
 * OnActivate lets the base page build itself, then strips its way out and its selection and resets
 * the state. Update advances m_eState by m_fTimer, and Render asks GetLines for the texts of that
 * state, so the state is all that links the two. Each machine runs its own timers, but only the
 * host applies the bonuses and stops the game.
 */
#include "game/menus/KX_MP_GameOverMenu.h"

#include <algorithm>

#include "engine/core/Tavik_PrintfToBfr.h"
#include "engine/core/Tavik_Round.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/menu/Tavik_MenuInputDevice.h"
#include "engine/menu/Tavik_MenuSystem.h"
#include "engine/net/Tavik_Network.h"
#include "engine/text/Tavik_Font_System.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/core/KX_GameRules.h"
#include "game/core/KX_Game_Core.h"
#include "game/core/KX_Lobby.h"
#include "game/core/KX_MP_Scoring.h"
#include "game/core/KX_Settings.h"
#include "game/menus/KX_MenuElement_PlayerList.h"
#include "game/menus/KX_Menus.h"

namespace {
// These replace the base page's list layout. The height is 0.275 instead of 0.6, so the list ends
// at 0.15 + 0.275 = 0.425, above the text box that starts at 0.5.
constexpr Tavik_Vector_2 kListPosition{0.1f, 0.15f};
constexpr Tavik_Vector_2 kListExtent{0.8f, 0.275f};
constexpr float kHeadlineY = 0.6f;
// The reason and lives lines lie almost on top of each other, which works because GetLines fills
// the reason only in STATE_RESULT and the lives only in STATE_BONUS.
constexpr float kReasonY = 0.64f;
constexpr float kLivesY = 0.65f;
constexpr float kTimeY = 0.7f;
constexpr uint32_t kResultColour = 0xFFCCCCCCu;
constexpr uint32_t kBonusColour = 0xFFFFFFFFu;
constexpr uint32_t kCentredFormat = Tavik_Font_System::FORMAT_SCREEN_FRACTIONS | Tavik_Font_System::FORMAT_CENTRE_X;
// The result and bonus lines stay inside their box below the list, however long a translation is.
const Tavik_Bounding_Rectangle kTextBox{0.3f, 0.5f, 0.7f, 0.9f};

// A machine counts as host while a server message handler is set.
bool IsHost() { return Tavik_Network::s_pfnProject_ServerMessageHandler != nullptr; }

// Gives an empty string for a negative id or a missing translation, so callers can print or format
// the result without a null test.
const char16_t* Text(int32_t stringId) {
    const char16_t* const text = stringId >= 0 ? Tavik_LocalisedText::GetString(stringId) : nullptr;
    return text != nullptr ? text : u"";
}

uint32_t WithAlpha(uint32_t colour, float alpha) { return Tavik_MultiplyAlphaValue(colour, alpha); }
}  // namespace

KX_MP_GameOverMenu::KX_MP_GameOverMenu() : KX_MP_ScoresMenu(KX_MENUPAGE_MP_GAME_OVER) {}

KX_MP_GameOverMenu::~KX_MP_GameOverMenu() = default;

// The base activation has to come first: it sets the back action, adds the back button, places the
// list and, on the host, selects it. The steps after it undo or replace those, and would be
// overwritten if they ran earlier.
bool KX_MP_GameOverMenu::OnActivate() {
    const bool result = KX_MP_ScoresMenu::OnActivate();
    RemoveExtraButtons();
    m_pxBackAction = nullptr;
    m_eState = STATE_START;
    m_fTimer = 0.0f;
    if (m_pxPlayerList != nullptr) {
        m_pxPlayerList->SetPositionAndExtent(kListPosition, kListExtent);
        m_pxPlayerList->SetShowDepartedPlayers(false);
    }
    KX_Menus::s_bNoUnpauseOrObjectives = true;
    // The host's base activation selected the player list. Each device's selected element is told
    // it is deselected before its pointer is cleared, as the pointer is needed for the call.
    for (int32_t device = 0; device < TAVIK_MAX_MENU_INPUT_DEVICES; ++device) {
        if (m_apxSelectedElement[device] != nullptr) {
            m_apxSelectedElement[device]->OnDeselect(device);
            m_apxSelectedElement[device] = nullptr;
        }
    }
    // Runs after the new extent and the departed-players setting are in place, so the list takes
    // them in before activation ends.
    if (m_pxPlayerList != nullptr) {
        m_pxPlayerList->Update();
    }
    return result;
}

// Restarting the timer makes each state's limit count from its own entry. Time beyond a limit is
// dropped, not carried into the next state.
void KX_MP_GameOverMenu::SetState(int32_t state) {
    m_eState = state;
    m_fTimer = 0.0f;
}

bool KX_MP_GameOverMenu::Update() {
    // The page counts only while it is fully in; it is still updated while it fades out, after the
    // last state has sent everybody to the lobby.
    if (m_ePhase == TAVIK_MENULAYER_ACTIVE) {
        m_fTimer += Tavik_Timers::s_fFrameTime;
        switch (m_eState) {
            // Lasts a single active update. The frame time just added is thrown away by SetState,
            // so the result gets its full two seconds.
            case STATE_START:
                SetState(STATE_RESULT);
                break;
            case STATE_RESULT:
                if (m_fTimer >= kResultTime) {
                    // A won round runs 2 + 3 + 1 + 2 = 8 seconds; any other status skips both
                    // bonus states and takes 2 + 2 = 4.
                    SetState(KX_Game_Core::s_eLevelStatus == KX_Game_Core::kLevelComplete ? STATE_BONUS : STATE_TO_LOBBY);
                }
                break;
            case STATE_BONUS:
                if (m_fTimer >= kBonusTime) {
                    SetState(STATE_APPLY_BONUS);
                }
                break;
            case STATE_APPLY_BONUS:
                if (m_fTimer >= kApplyTime) {
                    // Clients pass through this state too but leave the scores alone. The state
                    // changes in the same update, so the host applies the bonuses a single time
                    // per activation.
                    if (IsHost()) {
                        KX_MP_Scoring::ApplyEndOfRoundBonuses();
                    }
                    SetState(STATE_TO_LOBBY);
                }
                break;
            case STATE_TO_LOBBY:
                if (m_fTimer >= kLobbyTime) {
                    // Past the last state: the page goes, and the game stops once.
                    SetState(STATE_TO_LOBBY + 1);
                    KX_Menus::SendMenuAction(KX_MENUACTION_GOTO_PAGE, this, nullptr, KX_MENUPAGE_LOBBY);
                    if (IsHost()) {
                        if (KX_Lobby* const lobby = KX_Lobby::Platform_GetLobby()) {
                            lobby->StopGame();
                        }
                    }
                }
                break;
            // The value after STATE_TO_LOBBY lands here, which keeps the page idle if it is still
            // active in later updates.
            default:
                break;
        }
    }
    return KX_MP_ScoresMenu::Update();
}

// Builds the texts from the current game rules on each call, without touching the page. States
// other than result and bonus keep the defaults, a headline of -1 and empty lines, which Render
// takes as nothing to print.
KX_MP_GameOverMenu::Lines KX_MP_GameOverMenu::GetLines(int32_t state) {
    Lines lines;
    if (state == STATE_RESULT) {
        if (KX_Game_Core::s_eLevelStatus == KX_Game_Core::kLevelComplete) {
            lines.m_iHeadline = kWonString;
        } else {
            lines.m_iHeadline = kLostString;
            const int32_t reason = KX_GameRules::s_eGameFailReason;
            // Reasons count from 1 and the table from 0: reason 2 reads entry 1, string 955. A
            // value outside 1 to 4 gives -1, and the reason line is left out.
            lines.m_iReason = reason >= 1 && reason <= 4 ? kReasonStrings[reason - 1] : -1;
        }
    } else if (state == STATE_BONUS) {
        lines.m_iHeadline = kBonusString;
        // With 3 lives left the line ends in "3x100 = 300".
        const int32_t lives = static_cast<int32_t>(KX_GameRules::GetLivesRemaining());
        Tavik_PrintfToBfr(lines.m_awcLives, u"%s %dx100 = %d", kLineLength, true, Text(kLivesString), lives,
                          lives * 100);
        const float remaining = KX_GameRules::GetTimeRemaining(KX_GameRules::GetMapType(KX_Settings::s_uLevel));
        // Under one second the time line stays empty, as it would count zero. Fractions are cut
        // off: 42.7 seconds show as "42x10 = 420".
        if (remaining >= 1.0f) {
            // Held so that the bonus, ten a second, is still a sum an int holds.
            const int32_t seconds = std::min(Tavik_TruncateToInt32(remaining), INT32_MAX / 10);
            Tavik_PrintfToBfr(lines.m_awcTime, u"%s %dx10 = %d", kLineLength, true, Text(kTimeString), seconds,
                              seconds * 10);
        }
    }
    return lines;
}

bool KX_MP_GameOverMenu::Render() {
    const bool result = KX_MP_ScoresMenu::Render();
    const Lines lines = GetLines(m_eState);
    // The headline decides for the whole page: without one, no other line is printed.
    if (lines.m_iHeadline < 0) {
        return result;
    }
    Tavik_Font_System::SetFont(KX_Menus::GetFontHandle(KX_FONT_MAIN));
    const float scale = KX_Menus::GetFontScale();
    const uint32_t colour = WithAlpha(m_eState == STATE_BONUS ? kBonusColour : kResultColour, m_fAlpha);
    Tavik_Font_System::Print(&kTextBox, 0.5f, kHeadlineY, 1.0f, scale, colour, kCentredFormat, Text(lines.m_iHeadline));
    if (lines.m_iReason >= 0) {
        Tavik_Font_System::Print(&kTextBox, 0.5f, kReasonY, 1.0f, scale, colour, kCentredFormat, Text(lines.m_iReason));
    }
    if (lines.m_awcLives[0] != 0) {
        Tavik_Font_System::Print(&kTextBox, 0.5f, kLivesY, 1.0f, scale, colour, kCentredFormat, lines.m_awcLives);
    }
    if (lines.m_awcTime[0] != 0) {
        Tavik_Font_System::Print(&kTextBox, 0.5f, kTimeY, 1.0f, scale, colour, kCentredFormat, lines.m_awcTime);
    }
    return result;
}

// A back press is answered with true and has no other effect. The base handler is not called for
// any input, so the page goes only when Update sends it away.
bool KX_MP_GameOverMenu::HandleControllerInput(int32_t deviceIndex) {
    Tavik_MenuInputDevice* const device = Tavik_MenuSystem::GetInputDevice(deviceIndex);
    if (device != nullptr && device->IsBackKeyDepressed(Tavik_MenuInputDevice::PRESS_PRESSED)) {
        return true;
    }
    return false;
}
