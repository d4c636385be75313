/*
 * Draws the lobby's front page from the global settings and rules, and starts the game on a
 * primary press. OnActivate creates the player list and OnDeactivate deletes it, so the list does
 * not outlive an activation. Render reads KX_Settings and KX_GameRules afresh, so changes made
 * elsewhere show without any notice to this tab; WriteSummaryValue turns one line of them into
 * text. HandleControllerInput hands a start to the lobby page.
 */
#include "game/menus/KX_Lobby_MainTab.h"

#include <new>

#include "engine/core/Tavik_PrintfToBfr.h"
#include "engine/core/Tavik_Round.h"
#include "engine/menu/Tavik_MenuInputDevice.h"
#include "engine/menu/Tavik_MenuSystem.h"
#include "engine/render/Tavik_Overlay_Quad.h"
#include "engine/render/Tavik_Render.h"
#include "engine/render/Tavik_Render_States.h"
#include "engine/render/Tavik_Viewport.h"
#include "engine/text/Tavik_Font_System.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/core/KX_GameRules.h"
#include "game/core/KX_Game_Core.h"
#include "game/core/KX_Settings.h"
#include "game/menus/KX_LobbyMenu.h"
#include "game/menus/KX_MenuElement_PlayerList.h"
#include "game/menus/KX_MenuStyle.h"
#include "game/menus/KX_Menus.h"

namespace {
constexpr Tavik_Vector_2 kListPosition{0.13f, 0.19f};
constexpr Tavik_Vector_2 kListExtent{0.74f, 0.275f};
// The map's picture and the settings start a little under the player list and end above the tab's footer
// (at the foot of the inner frame): starting at 0.49, the picture's foot and the last setting reach it.
constexpr float kPictureLeft = 0.14f;
constexpr float kPictureTop = 0.475f;
constexpr float kPictureWidth = 0.3f;
constexpr float kPictureHeight = 0.28f;
// V runs from 0 to 0.75, so the last quarter of the texture is not drawn.
constexpr float kPictureBottomV = 0.75f;
constexpr float kLabelX = 0.47f;
constexpr float kValueX = 0.865f;
constexpr float kFirstLineY = 0.475f;
// The seventh line starts at 0.475 + 6 * 0.041 = 0.721, still inside kSummaryBox, which ends at
// 0.8. An added line or a larger step has to keep within that.
constexpr float kLineStep = 0.041f;
constexpr uint32_t kLabelFormat = Tavik_Font_System::FORMAT_SCREEN_FRACTIONS;
constexpr uint32_t kValueFormat = Tavik_Font_System::FORMAT_SCREEN_FRACTIONS | Tavik_Font_System::FORMAT_RIGHT_ALIGN;
// The summary is kept inside its box: a long map name or description is cut at the box's edges.
const Tavik_Bounding_Rectangle kSummaryBox{0.13f, 0.465f, 0.87f, 0.8f};

// A missing string becomes an empty one, so the "%s" formats and Print below are not handed a null
// pointer.
const char16_t* Text(int32_t stringId) {
    const char16_t* const text = Tavik_LocalisedText::GetString(stringId);
    return text != nullptr ? text : u"";
}
}  // namespace

KX_Lobby_MainTab::KX_Lobby_MainTab() : KX_LobbyTab(KX_MENUPAGE_LOBBY_MAIN_TAB, kTitleString) {}

// Covers a tab destroyed while still active; after OnDeactivate the pointer is null and the delete
// does nothing.
KX_Lobby_MainTab::~KX_Lobby_MainTab() { delete m_pxPlayerList; }

bool KX_Lobby_MainTab::OnActivate() {
    // The check keeps a repeated activation from leaking the first list. If the allocation fails,
    // the tab carries on without a list.
    if (m_pxPlayerList == nullptr) {
        m_pxPlayerList = new (std::nothrow) KX_MenuElement_PlayerList(this);
        if (m_pxPlayerList != nullptr) {
            m_pxPlayerList->SetPositionAndExtent(kListPosition, kListExtent);
            m_pxPlayerList->SetShowDepartedPlayers(false);
            m_pxPlayerList->SetShowTotals(false);
            m_pxPlayerList->SetSelectable(false);
        }
    }
    return KX_LobbyTab::OnActivate();
}

bool KX_Lobby_MainTab::OnDeactivate() {
    const bool result = KX_LobbyTab::OnDeactivate();
    delete m_pxPlayerList;
    // Nulled so that the next OnActivate builds a new list and the destructor does not delete this
    // one twice.
    m_pxPlayerList = nullptr;
    return result;
}

void KX_Lobby_MainTab::WriteSummaryValue(uint32_t line, char16_t* text, uint32_t capacity) {
    if (text == nullptr || capacity == 0) {
        return;
    }
    // Emptied first, so a line without a case leaves an empty string rather than the caller's
    // previous text.
    text[0] = 0;
    const uint32_t map = KX_Settings::s_uLevel;
    switch (line) {
        case 0:
            // The maps' names are consecutive strings; a map past the five has none.
            Tavik_PrintfToBfr(text, u"%s", capacity, true,
                              map < KX_LobbyMenu::kNumMapPictures ? Text(kMapNameString + static_cast<int32_t>(map)) : u"");
            break;
        case 1: {
            const char16_t* const description = KX_GameRules::GetMapTypeDescription(map);
            Tavik_PrintfToBfr(text, u"%s", capacity, true, description != nullptr ? description : u"");
            break;
        }
        case 2:
            Tavik_PrintfToBfr(text, u"%s", capacity, true, Text(KX_GameRules::s_bMPMirrorWorld ? kOnString : kOffString));
            break;
        case 3:
            Tavik_PrintfToBfr(text, u"%d", capacity, true, static_cast<int32_t>(KX_Settings::s_uMaxNetPlayers));
            break;
        case 4:
            Tavik_PrintfToBfr(text, u"%d", capacity, true, static_cast<int32_t>(KX_GameRules::s_uTotalLives));
            break;
        case 5:
            // Only 0 and 1 are singled out: every other value, even a negative one, shows
            // kOnString.
            if (KX_GameRules::s_eFriendlyFire == 0) {
                Tavik_PrintfToBfr(text, u"%s", capacity, true, Text(kOffString));
            } else if (KX_GameRules::s_eFriendlyFire == 1) {
                Tavik_PrintfToBfr(text, u"50%%", capacity, true);
            } else {
                Tavik_PrintfToBfr(text, u"%s", capacity, true, Text(kOnString));
            }
            break;
        case 6: {
            // The limit is held in steps of five minutes: 3 steps print as 15, and 0 means no
            // limit.
            const uint32_t steps = KX_GameRules::GetCurrentMapTimeLimit();
            if (steps == 0) {
                Tavik_PrintfToBfr(text, u"%s", capacity, true, Text(kNoLimitString));
            } else {
                Tavik_PrintfToBfr(text, u"%d %s", capacity, true, static_cast<int32_t>(steps * 5), Text(kMinutesString));
            }
            break;
        }
        default:
            break;
    }
}

bool KX_Lobby_MainTab::Render() {
    const int32_t alpha = Tavik_RoundHalfAwayFromZero(255.0f * m_fAlpha);
    // Clamped because the value is shifted into the colour's top byte: 256 would be shifted out
    // altogether and leave the picture fully transparent.
    const uint32_t alphaByte = static_cast<uint32_t>(alpha < 0 ? 0 : (alpha > 255 ? 255 : alpha));
    const int32_t picture = KX_LobbyMenu::GetMapPicture(KX_Settings::s_uLevel);
    // A negative index means there is no picture for this map; the summary is drawn all the same.
    if (picture >= 0) {
        const float width = static_cast<float>(Tavik_Viewport::Width);
        const float height = static_cast<float>(Tavik_Viewport::Height);
        Tavik_Overlay_Quad& quad = Tavik_Render::Overlay;
        quad.m_iTextureIndex = picture;
        quad.m_uColour = (alphaByte << 24) | 0xFFFFFFu;
        quad.m_eBlendMode = TAVIK_TRANSLUCENCY_ALPHA_BLEND;
        // The layout is in fractions of the screen, but the quad takes pixels: on a screen 1280
        // wide the picture is 0.3 * 1280 = 384 wide.
        quad.SetRectXY(kPictureLeft * width, kPictureTop * height, kPictureWidth * width, kPictureHeight * height);
        // A mirrored map shows its picture flipped left to right.
        if (KX_GameRules::s_bMPMirrorWorld) {
            // The rectangle takes a start and an extent: U starts at 1 and runs by -1 back to 0,
            // which reverses the picture.
            quad.SetRectUV(1.0f, 0.0f, -1.0f, kPictureBottomV);
        } else {
            quad.SetRectUV(0.0f, 0.0f, 1.0f, kPictureBottomV);
        }
        quad.Render(true);
    }

    // Print has no font parameter, so the font is chosen here, before the lines are drawn.
    Tavik_Font_System::SetFont(KX_Menus::GetFontHandle(KX_FONT_MAIN));
    const uint32_t colour = TextColour();
    char16_t value[kValueLength];
    for (uint32_t line = 0; line < kSummaryLines; ++line) {
        const float y = kFirstLineY + kLineStep * static_cast<float>(line);
        Tavik_Font_System::Print(&kSummaryBox, kLabelX, y, 1.0f, KX_Menus::GetFontScale(), colour, kLabelFormat,
                                 Text(kSummaryLabels[line]));
        WriteSummaryValue(line, value, kValueLength);
        Tavik_Font_System::Print(&kSummaryBox, kValueX, y, 1.0f, KX_Menus::GetFontScale(), colour, kValueFormat, value);
    }
    KX_LobbyMenu* const lobby = GetLobbyPage();
    // The prompt is left out when the lobby page has extra buttons, and also when there is no
    // lobby page.
    if (lobby != nullptr && !lobby->HasExtraButtons()) {
        RenderFooterText(Text(KX_Game_Core::s_bIsInitialised ? kInGamePromptString : kFrontEndPromptString), m_fAlpha,
                         g_xTabbedMenuFooterPosition, kCentredFooterFormat, true);
    }
    Platform_Render();
    return KX_LobbyTab::Render();
}

bool KX_Lobby_MainTab::HandleControllerInput(int32_t deviceIndex) {
    // The console hook comes first, and input it handles reaches neither the start below nor the
    // base class.
    if (Platform_HandleControllerInput(deviceIndex)) {
        return true;
    }
    Tavik_MenuInputDevice* const device = Tavik_MenuSystem::GetInputDevice(deviceIndex);
    // A missing device, or one in pointer mode, skips the start but still goes on to the base
    // class's input.
    if (device != nullptr && !device->GetIsPointerMode() &&
        device->IsPrimaryKeyDepressed(Tavik_MenuInputDevice::PRESS_PRESSED)) {
        KX_LobbyMenu* const lobby = GetLobbyPage();
        if (lobby != nullptr) {
            lobby->DoItemAction(KX_LobbyMenu::kItemStart);
        }
    }
    // The start press does not end the input: the tab input (tab switching, back) still runs.
    return KX_LobbyTab::HandleControllerInput(deviceIndex);
}
