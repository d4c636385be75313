/*
 * Edits the next round's settings through member values that the option rows point to. OnActivate
 * loads these values from the settings, the rules and the main profile, then builds an option and
 * a button for each row. Update refreshes the texts, which may also correct a value, and then
 * copies the values into the global rules and settings; that order keeps uncorrected values out of
 * the rules. OnDeactivate copies them once more, saves the rules to the profile and deletes the
 * buttons.
 */
#include "game/menus/KX_Lobby_OptionsTab.h"

#include <new>

#include "engine/core/Tavik_PrintfToBfr.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/core/KX_Connection.h"
#include "game/core/KX_GameRules.h"
#include "game/core/KX_Lobby.h"
#include "game/core/KX_PlayerProfile.h"
#include "game/core/KX_Settings.h"
#include "game/menus/KX_LobbyMenu.h"
#include "game/menus/KX_MenuStyle.h"
#include "game/menus/KX_Menus.h"
#include "game/menus/KX_StdMenuElement_TextButton.h"

namespace {
constexpr int32_t kMapNameString = 619;
constexpr int32_t kMinutesString = 316;
constexpr int32_t kNoLimitString = 317;
constexpr int32_t kOnString = 641;
constexpr int32_t kOffString = 642;
// These three limits equal the kRowMaxima entries for map, time limit and lives, and must change
// together with them, or a loaded value could lie outside its row.
constexpr uint32_t kMaxMap = 4;
constexpr uint32_t kMaxTimeLimitStep = 3;
constexpr uint32_t kMaxLives = 16;

const char16_t* Text(int32_t stringId) {
    const char16_t* const text = stringId >= 0 ? Tavik_LocalisedText::GetString(stringId) : nullptr;
    return text != nullptr ? text : u"";
}

// Needs low <= high. With the lives' range of 4 to 16, 2 becomes 4 and 20 becomes 16.
uint32_t Clamp(uint32_t value, uint32_t low, uint32_t high) { return value < low ? low : (value > high ? high : value); }
}  // namespace

KX_Lobby_OptionsTab::KX_Lobby_OptionsTab() : KX_LobbyTab(KX_MENUPAGE_LOBBY_OPTIONS_TAB, kTitleString) {
    m_fTextWidth = 0.65f;
}

KX_Lobby_OptionsTab::~KX_Lobby_OptionsTab() { DeleteRows(); }

bool KX_Lobby_OptionsTab::OnActivate() {
    // A level past the last map falls back to map 0 instead of being clamped to 4, and the next
    // ApplyValues writes that 0 to the settings.
    m_uMap = KX_Settings::s_uLevel > kMaxMap ? 0 : KX_Settings::s_uLevel;
    // Remembered now so that the first Update sees no change of type and leaves the step loaded
    // below alone.
    m_iLastMapType = KX_GameRules::GetMapType(m_uMap);
    // The profile's bytes may be anything: they are brought into their rows.
    if (const KX_PlayerProfile* const profile = KX_Settings::GetPlayerProfile(0)) {
        // Progressive maps have a limit of their own; every other type takes the stronghold one.
        // Without a profile, the step and the lives keep the values the members already hold.
        const uint8_t step =
            m_iLastMapType == KX_MP_MAP_PROGRESSIVE ? profile->m_ucProgressiveTimeLimit : profile->m_ucStrongholdTimeLimit;
        m_uTimeLimitStep = Clamp(step, 0, kMaxTimeLimitStep);
        m_uLives = Clamp(profile->m_uMPTotalLives, kMinLives, kMaxLives);
    }
    const uint32_t players = KX_Settings::s_uNumberOfLocalPlayers;
    // Zero is tested first because 0 - 1 wraps to the largest unsigned value, which Clamp would
    // turn into 3, shown as four players.
    m_uPlayersLessOne = players > 0 ? Clamp(players - 1, 0, 3) : 0;
    // Every update writes the rows into the rules, so the rows start from the rules: a tab that kept its
    // own earlier values would change the game's settings (and, on leaving, the profile) merely by being
    // looked at. A lobby status from elsewhere may carry any byte, brought into the row here.
    m_uFriendlyFire = KX_GameRules::s_eFriendlyFire < 0
                          ? 0
                          : Clamp(static_cast<uint32_t>(KX_GameRules::s_eFriendlyFire), 0, kRowMaxima[ROW_FRIENDLY_FIRE]);
    m_uMirrorWorld = KX_GameRules::s_bMPMirrorWorld ? 1 : 0;

    // The order must follow the Row enum. m_uMap stands twice because the map type row only shows
    // the type of the chosen map and has no value of its own.
    uint32_t* const values[kNumRows] = {&m_uMap,  &m_uMap,         &m_uMirrorWorld,   &m_uTimeLimitStep,
                                        &m_uLives, &m_uFriendlyFire, &m_uPlayersLessOne};
    for (uint32_t row = 0; row < kNumRows; ++row) {
        Tavik_MenuAction action{};
        // The map type row keeps an empty action, as it has nothing to change.
        if (row != ROW_MAP_TYPE) {
            action.m_uType = TAVIK_MENUACTION_ITEM_ACTION;
            action.m_uParameter = row;
        }
        // Only the lives row, with a maximum of 16, becomes a slider; the map row's maximum is
        // exactly 4, so it wraps like the rest.
        const uint32_t flags = kRowMaxima[row] > 4 ? KX_MENUOPTION_FLAG_SLIDER : KX_MENUOPTION_FLAG_WRAP;
        m_axOptions[row] =
            KX_MenuOption::Numeric(action, kRowLabels[row], values[row], kRowMaxima[row], flags, m_aawcTexts[row]);
    }
    // Must be set before RecreateMenuItems, which builds this many buttons.
    m_uNumOptions = kNumRows;
    m_bConsoleOption = Platform_CreatePlatformSpecificOption();
    RecreateMenuItems();
    WriteValueTexts();
    const bool result = KX_LobbyTab::OnActivate();
    // Set after the base class's OnActivate, so these edges hold whatever that call sets.
    m_fHighlightLeft = 0.17f;
    m_fHighlightRight = 0.53f;
    return result;
}

// Takes each button out of the element list and the selection slots before deleting it, so neither
// keeps a dangling pointer. The slot in m_apxRows is nulled through the reference, which lets the
// destructor, OnDeactivate and RecreateMenuItems call this in any order.
void KX_Lobby_OptionsTab::DeleteRows() {
    for (KX_StdMenuElement_TextButton*& button : m_apxRows) {
        if (button == nullptr) {
            continue;
        }
        m_xElements.Remove(button);
        for (Tavik_MenuElement*& selected : m_apxSelectedElement) {
            if (selected == button) {
                selected = nullptr;
            }
        }
        delete button;
        button = nullptr;
    }
}

void KX_Lobby_OptionsTab::RecreateMenuItems() {
    DeleteRows();
    const bool gameFlowRunning = KX_Connection::s_eGameflowState != 0;
    for (uint32_t row = 0; row < m_uNumOptions; ++row) {
        KX_StdMenuElement_TextButton* const button = new (std::nothrow) KX_StdMenuElement_TextButton();
        // A failed allocation leaves this row's slot null and the other rows are still built.
        if (button == nullptr) {
            continue;
        }
        m_apxRows[row] = button;
        // The emptied action stays empty until OnActivate builds the options again.
        if (row == ROW_PLAYERS && gameFlowRunning) {
            // The number of players is fixed once the game flow has started.
            m_axOptions[row].m_xAction = Tavik_MenuAction{};
        }
        KX_MenuOption& option = m_axOptions[row];
        button->SetParentMenu(this);
        // The button gets the address of the array's entry, not of a local copy, so the option
        // lives as long as the tab.
        button->SetOption(&option);
        button->SetClickAction(option.IsSelectable() ? &option.m_xAction : nullptr);
        button->SetText(option.m_pwszText != nullptr ? option.m_pwszText : Text(option.m_iStringId));
        button->m_iFontId = KX_Menus::GetFontHandle(KX_FONT_MAIN);
        button->m_fSecondScale = KX_Menus::GetFontScale();
        button->SetClipRect(&m_xClipRect);
        // Row 6 lies at 0.3 + 6 * 0.05 = 0.6, and a console row after it at 0.65.
        button->SetLeftPos(Tavik_Vector_2(kRowX, kFirstRowY + kRowStep * static_cast<float>(row)));
        button->SetColour(option.IsSelectable() ? kButtonColour : kButtonDisabledColour);
        m_xElements.Append(button);
        button->OnDeselect(0);
    }
    if (m_apxRows[0] != nullptr) {
        SetSelectedItemSilently(m_apxRows[0], 0);
    }
}

void KX_Lobby_OptionsTab::WriteValueTexts() {
    // The corrections change the members before any text is written, so the shown value and the
    // one ApplyValues stores agree.
    const int32_t mapType = KX_GameRules::GetMapType(m_uMap);
    // A stronghold map always has a time limit; the slider reaches 0 but lives do not.
    if (mapType == KX_MP_MAP_STRONGHOLD && m_uTimeLimitStep == 0) {
        m_uTimeLimitStep = 1;
    }
    if (m_uLives < kMinLives) {
        m_uLives = kMinLives;
    }
    Tavik_PrintfToBfr(m_aawcTexts[ROW_MAP], u"%s", kTextLength, true,
                      m_uMap <= kMaxMap ? Text(kMapNameString + static_cast<int32_t>(m_uMap)) : u"");
    const char16_t* const description = KX_GameRules::GetMapTypeDescription(m_uMap);
    Tavik_PrintfToBfr(m_aawcTexts[ROW_MAP_TYPE], u"%s", kTextLength, true, description != nullptr ? description : u"");
    Tavik_PrintfToBfr(m_aawcTexts[ROW_MIRROR], u"%s", kTextLength, true, Text(m_uMirrorWorld != 0 ? kOnString : kOffString));
    if (m_uTimeLimitStep == 0) {
        Tavik_PrintfToBfr(m_aawcTexts[ROW_TIME_LIMIT], u"%s", kTextLength, true, Text(kNoLimitString));
    } else {
        // Step 2 reads as 10 minutes.
        Tavik_PrintfToBfr(m_aawcTexts[ROW_TIME_LIMIT], u"%d %s", kTextLength, true,
                          static_cast<int32_t>(m_uTimeLimitStep * 5), Text(kMinutesString));
    }
    Tavik_PrintfToBfr(m_aawcTexts[ROW_LIVES], u"%d", kTextLength, true, static_cast<int32_t>(m_uLives));
    if (m_uFriendlyFire == 0) {
        Tavik_PrintfToBfr(m_aawcTexts[ROW_FRIENDLY_FIRE], u"%s", kTextLength, true, Text(kOffString));
    } else if (m_uFriendlyFire == 1) {
        Tavik_PrintfToBfr(m_aawcTexts[ROW_FRIENDLY_FIRE], u"50%%", kTextLength, true);
    } else {
        Tavik_PrintfToBfr(m_aawcTexts[ROW_FRIENDLY_FIRE], u"%s", kTextLength, true, Text(kOnString));
    }
    // The row counts from 0, so its maximum of 3 reads as 4 players; ApplyValues adds the same
    // one.
    Tavik_PrintfToBfr(m_aawcTexts[ROW_PLAYERS], u"%d", kTextLength, true, static_cast<int32_t>(m_uPlayersLessOne + 1));
}

void KX_Lobby_OptionsTab::ApplyValues() {
    KX_Settings::s_uLevel = m_uMap;
    KX_GameRules::s_eFriendlyFire = static_cast<int32_t>(m_uFriendlyFire);
    // The limit is set for the chosen map's type, so the step must already belong to that type;
    // Update sees to this when the map changes.
    KX_GameRules::SetTimeLimit(KX_GameRules::GetMapType(m_uMap), static_cast<uint8_t>(m_uTimeLimitStep));
    KX_GameRules::s_uTotalLives = m_uLives;
    // The remaining lives follow the total, so the two do not differ after an edit.
    KX_GameRules::s_uLivesRemaining_Client = m_uLives;
    KX_Settings::s_uMaxNetPlayers = m_uPlayersLessOne + 1;
    KX_GameRules::s_bMPMirrorWorld = m_uMirrorWorld != 0;
    if (m_bConsoleOption) {
        Platform_SavePlatformSpecificOption();
    }
}

bool KX_Lobby_OptionsTab::Update() {
    const int32_t mapType = KX_GameRules::GetMapType(m_uMap);
    // On a change of map type the step is fetched again from the rules. Otherwise the old type's
    // step, say 3, would be written by ApplyValues below as the new type's limit.
    if (mapType != m_iLastMapType) {
        m_uTimeLimitStep = Clamp(KX_GameRules::GetTimeLimit(mapType), 0, kMaxTimeLimitStep);
        m_iLastMapType = mapType;
    }
    WriteValueTexts();
    Platform_Update();
    ApplyValues();
    return KX_LobbyTab::Update();
}

bool KX_Lobby_OptionsTab::OnDeactivate() {
    // Applied before saving, because SaveToProfile is given only the profile and a value changed
    // since the last update must reach the rules first.
    ApplyValues();
    KX_GameRules::SaveToProfile(KX_Settings::GetPlayerProfile(0));
    DeleteRows();
    return KX_LobbyTab::OnDeactivate();
}

// No row needs handling here: Update reads the members the options point to and notices a new map
// type by itself.
bool KX_Lobby_OptionsTab::DoItemAction(uint32_t item) { return KX_LobbyTab::DoItemAction(item); }

bool KX_Lobby_OptionsTab::Render() {
    bool focused = false;
    // One filled selection slot is enough to count as focus, whichever slot it is.
    for (const Tavik_MenuElement* selected : m_apxSelectedElement) {
        focused = focused || selected != nullptr;
    }
    const KX_Lobby* const lobby = KX_Lobby::Platform_GetLobby();
    if (!focused) {
        RenderFooterText(Text(kNoFocusFooterString), m_fAlpha, g_xTabbedMenuFooterPosition, kCentredFooterFormat, true);
    } else if (lobby != nullptr && lobby->GetState() == KX_Lobby::LOBBY_STATE_HOSTING) {
        RenderFooterText(Text(kFocusFooterString), m_fAlpha, g_xTabbedMenuFooterPosition, kCentredFooterFormat, true);
    }
    return KX_LobbyTab::Render();
}
