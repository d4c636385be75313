/*
 * Shows the player list and, below it, the score record of the selected player. OnActivate creates
 * the list and selects it; OnDeactivate clears that selection and deletes the list. Render asks
 * GetShownRecord for the record each time, so no record pointer is kept between frames, and fills
 * two columns of details through WriteDetail, where the kDetails table decides between a counter
 * and a name.
 */
#include "game/menus/KX_Lobby_PlayersTab.h"

#include <new>

#include "engine/core/Tavik_PrintfToBfr.h"
#include "engine/render/Tavik_Viewport.h"
#include "engine/text/Tavik_Font_System.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/core/KX_GameRules.h"
#include "game/core/KX_Lobby.h"
#include "game/core/KX_MP_Scoring.h"
#include "game/core/KX_PlayerInfo.h"
#include "game/menus/KX_LobbyMenu.h"
#include "game/menus/KX_MenuElement_PlayerList.h"
#include "game/menus/KX_Menus.h"

namespace {
constexpr Tavik_Vector_2 kListPosition{0.13f, 0.19f};
// The list's foot is at 0.19 + 0.275 = 0.465, which leaves a gap before the details begin at 0.51.
constexpr Tavik_Vector_2 kListExtent{0.74f, 0.275f};
constexpr float kLeftLabelX = 0.15f;
constexpr float kRightLabelX = 0.52f;
constexpr float kLeftValueX = 0.48f;
constexpr float kRightValueX = 0.85f;
constexpr float kFirstLineY = 0.51f;
constexpr float kLineGap = 1.1f;
// The details are kept inside their box, whatever the length of a name.
const Tavik_Bounding_Rectangle kDetailsBox{0.13f, 0.51f, 0.87f, 0.76f};
constexpr uint32_t kValueLength = 32;
constexpr uint32_t kLabelFormat = Tavik_Font_System::FORMAT_SCREEN_FRACTIONS;
constexpr uint32_t kValueFormat = Tavik_Font_System::FORMAT_SCREEN_FRACTIONS | Tavik_Font_System::FORMAT_RIGHT_ALIGN;

const char16_t* Text(int32_t stringId) {
    const char16_t* const text = stringId >= 0 ? Tavik_LocalisedText::GetString(stringId) : nullptr;
    return text != nullptr ? text : u"";
}

// Without a lobby object the state reads as 0.
int32_t LobbyState() {
    const KX_Lobby* const lobby = KX_Lobby::Platform_GetLobby();
    return lobby != nullptr ? lobby->GetState() : 0;
}

// The numbers are those used in kDetails. One without a case here, such as 8, 9 or 10, gives 0
// rather than an error.
uint32_t CounterValue(const KX_PlayerInfo& record, uint32_t number) {
    switch (number) {
        case 1: return record.m_uKills;
        case 2: return record.m_uTeamKills;
        case 3: return record.m_uSuicides;
        case 4: return record.m_uDeaths;
        case 5: return record.m_uGrenadesThrown;
        case 6: return record.m_uMinesLaid;
        case 7: return record.m_uWeapon4Kills;
        case 11: return record.m_uKillMoves;
        default: return 0;
    }
}
}  // namespace

KX_Lobby_PlayersTab::KX_Lobby_PlayersTab() : KX_LobbyTab(KX_MENUPAGE_LOBBY_PLAYERS_TAB, kTitleString) {}

KX_Lobby_PlayersTab::~KX_Lobby_PlayersTab() { delete m_pxPlayerList; }

bool KX_Lobby_PlayersTab::OnActivate() {
    if (m_pxPlayerList == nullptr) {
        m_pxPlayerList = new (std::nothrow) KX_MenuElement_PlayerList(this);
        if (m_pxPlayerList != nullptr) {
            m_pxPlayerList->SetPositionAndExtent(kListPosition, kListExtent);
            // The callback is registered with this tab's address, so the list must not outlive the
            // tab; OnDeactivate and the destructor both delete it.
            m_pxPlayerList->SetSelectCallback(&KX_LobbyMenu::OnPlayerSelected, this);
            m_pxPlayerList->SetShowDepartedPlayers(true);
            m_pxPlayerList->SetShowTotals(false);
            m_pxPlayerList->SetSelectable(true);
            // Done inside the allocation check, so a failed allocation leaves the selection as it
            // was.
            SetSelectedItemSilently(m_pxPlayerList, 0);
        }
    }
    return KX_LobbyTab::OnActivate();
}

bool KX_Lobby_PlayersTab::OnDeactivate() {
    const bool result = KX_LobbyTab::OnDeactivate();
    // The slots must let go of the list before it is deleted, or the menu would keep a dangling
    // selection. If there is no list, only slots that are already null match, and nothing changes.
    for (Tavik_MenuElement*& selected : m_apxSelectedElement) {
        if (selected == m_pxPlayerList) {
            selected = nullptr;
        }
    }
    delete m_pxPlayerList;
    m_pxPlayerList = nullptr;
    return result;
}

// Looks the selected player up among the present players, then among the departed ones. If both
// fail while a lobby is running, it moves the selection to the first entry and tries once more, so
// a call can change what is selected. The result may still be null, and callers must test it.
const KX_PlayerInfo* KX_Lobby_PlayersTab::GetShownRecord() {
    if (m_pxPlayerList == nullptr) {
        return nullptr;
    }
    uint32_t player = m_pxPlayerList->GetGuidForSelectedPlayer();
    const KX_PlayerInfo* record = KX_MP_Scoring::GetPlayerInfo(player);
    if (record == nullptr) {
        record = KX_MP_Scoring::GetDepartedPlayerInfo(player);
    }
    if (record != nullptr) {
        return record;
    }
    const int32_t state = LobbyState();
    // With no lobby, or one that was left, the selection is not moved.
    if (state == KX_Lobby::LOBBY_STATE_NONE || state == KX_Lobby::LOBBY_STATE_LEFT) {
        return nullptr;
    }
    m_pxPlayerList->SetSelectedItem(0);
    // The player must be read again, as the earlier value belongs to the selection that had no
    // record.
    player = m_pxPlayerList->GetGuidForSelectedPlayer();
    record = KX_MP_Scoring::GetPlayerInfo(player);
    return record != nullptr ? record : KX_MP_Scoring::GetDepartedPlayerInfo(player);
}

void KX_Lobby_PlayersTab::WriteDetail(const KX_PlayerInfo& record, uint32_t line, bool right, char16_t* text,
                                      uint32_t capacity) {
    // The line is checked because it indexes kDetails directly; the buffer is left untouched in
    // that case.
    if (text == nullptr || capacity == 0 || line >= kDetailLines) {
        return;
    }
    text[0] = 0;
    const DetailLine& detail = kDetails[line];
    const uint32_t counter = right ? detail.m_uRightCounter : detail.m_uLeftCounter;
    // A counter number of 0 marks a name instead of a count: the underslung weapon on the right,
    // the character on the left.
    if (counter != 0) {
        Tavik_PrintfToBfr(text, u"%d", capacity, true, static_cast<int32_t>(CounterValue(record, counter)));
        return;
    }
    // The character and underslung values come from score messages: only 0 to 3 have names.
    if (right) {
        // Kept signed so that the test below catches negative values too: -1 and 4 both give an
        // empty text instead of reading outside kUnderslungStrings.
        const int32_t type = record.m_eUnderslungType;
        Tavik_PrintfToBfr(text, u"%s", capacity, true,
                          type >= 0 && type < 4 ? Text(KX_MenuElement_PlayerList::kUnderslungStrings[type]) : u"");
    } else {
        const int32_t character = record.m_eCharacter;
        Tavik_PrintfToBfr(text, u"%s", capacity, true,
                          character >= 0 && character < KX_MP_CHARACTER_COUNT
                              ? Text(KX_GameRules::GetCharacterName(character))
                              : u"");
    }
}

bool KX_Lobby_PlayersTab::Render() {
    const KX_PlayerInfo* const record = GetShownRecord();
    if (record == nullptr) {
        const int32_t state = LobbyState();
        // In these two states the whole tab is skipped, footer and base class drawing included. In
        // the others only the details are missing.
        if (state == KX_Lobby::LOBBY_STATE_NONE || state == KX_Lobby::LOBBY_STATE_LEFT) {
            return true;
        }
    } else {
        Tavik_Font_System::SetFont(KX_Menus::GetFontHandle(KX_FONT_MAIN));
        const float scale = KX_Menus::GetFontScale();
        const float height = static_cast<float>(Tavik_Viewport::Height);
        // Turns the scaled font height into a fraction of the screen: a height of 24 at scale 1 on
        // 720 lines gives about 0.033, so the lines lie about 0.037 apart.
        const float spaceHeight = height > 0.0f ? Tavik_Font_System::GetFontHeight() * scale / height : 0.0f;
        // Without the 0.04 in reserve, a height of zero would print all lines on top of each
        // other; with it the step is 1.1 * 0.04 = 0.044.
        const float step = kLineGap * (spaceHeight > 0.0f ? spaceHeight : 0.04f);
        const uint32_t colour = TextColour();
        char16_t value[kValueLength];
        for (uint32_t line = 0; line < kDetailLines; ++line) {
            const float y = kFirstLineY + step * static_cast<float>(line);
            Tavik_Font_System::Print(&kDetailsBox, kLeftLabelX, y, 1.0f, scale, colour, kLabelFormat,
                                     Text(kDetails[line].m_iLeftLabel));
            // Both columns share one buffer, so the left value must be printed before the right
            // one is written.
            WriteDetail(*record, line, false, value, kValueLength);
            Tavik_Font_System::Print(&kDetailsBox, kLeftValueX, y, 1.0f, scale, colour, kValueFormat, value);
            Tavik_Font_System::Print(&kDetailsBox, kRightLabelX, y, 1.0f, scale, colour, kLabelFormat,
                                     Text(kDetails[line].m_iRightLabel));
            WriteDetail(*record, line, true, value, kValueLength);
            Tavik_Font_System::Print(&kDetailsBox, kRightValueX, y, 1.0f, scale, colour, kValueFormat, value);
        }
    }
    // Also reached without a record while a lobby is running, so the footer stays when the details
    // are missing.
    Platform_RenderLobbyFooter();
    return KX_LobbyTab::Render();
}
