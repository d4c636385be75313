/*
 * Lets each local player pick a character and an underslung type, with a picture and four ability
 * lines for the character. The three rows edit m_uPlayer, m_uCharacter and m_uUnderslungType in
 * place through pointers, so Update finds a change of player by comparing m_uPlayer with
 * m_uLastPlayer. It then stores the choice for the old player and loads that of the new one into
 * the same members. A choice is kept in both the player's profile and his score record, and is
 * written when the player row changes or the tab closes, not at each turn of a row.
 */
#include "game/menus/KX_Lobby_CharacterTab.h"

#include <new>

#include "engine/animation/Tavik_Animation_System.h"
#include "engine/core/Tavik_PrintfToBfr.h"
#include "engine/net/Tavik_Network.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "engine/text/Tavik_Font_System.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/core/KX_GameRules.h"
#include "game/core/KX_Game_Core.h"
#include "game/core/KX_Lobby.h"
#include "game/core/KX_MP_Scoring.h"
#include "game/core/KX_PlayerInfo.h"
#include "game/core/KX_PlayerProfile.h"
#include "game/core/KX_Settings.h"
#include "game/menus/KX_MenuElement_InnerFrame.h"
#include "game/menus/KX_MenuElement_PlayerList.h"
#include "game/menus/KX_MenuElement_SkinSelect.h"
#include "game/menus/KX_Menu_DbgSkipProfile.h"
#include "game/menus/KX_Menus.h"
#include "game/menus/KX_StdMenuElement_TextButton.h"

namespace {
// The skin picture starts 0.01 further in than its frame and is 0.02 smaller both ways, so the two
// pairs have to be changed together to keep that margin.
constexpr Tavik_Vector_2 kInnerFramePosition{0.13f, 0.4f};
constexpr Tavik_Vector_2 kInnerFrameExtent{0.3f, 0.37f};
constexpr Tavik_Vector_2 kSkinSelectPosition{0.14f, 0.41f};
constexpr Tavik_Vector_2 kSkinSelectExtent{0.28f, 0.35f};
constexpr float kAbilityLabelX = 0.46f;
constexpr float kAbilityValueX = 0.86f;
constexpr float kAbilityY[4] = {0.47f, 0.52f, 0.62f, 0.67f};
constexpr int32_t kAbilityLabels[4] = {440, 441, 452, 458};
constexpr int32_t kFirstLevelString = 444;  // levels 0 to 4: strings 444 to 448
constexpr int32_t kRadarStrings[2] = {453, 454};  // character 0, characters 1 to 3
constexpr int32_t kSpecialStrings[4] = {684, 456, 685, 457};
constexpr uint32_t kLabelFormat = Tavik_Font_System::FORMAT_SCREEN_FRACTIONS;
constexpr uint32_t kValueFormat = Tavik_Font_System::FORMAT_SCREEN_FRACTIONS | Tavik_Font_System::FORMAT_RIGHT_ALIGN;

// A negative id stands for no text and gives an empty string; Render relies on this for levels
// outside the table. The result is not null, so it can go straight to a print call.
const char16_t* Text(int32_t stringId) {
    const char16_t* const text = stringId >= 0 ? Tavik_LocalisedText::GetString(stringId) : nullptr;
    return text != nullptr ? text : u"";
}

int32_t LobbyState() {
    const KX_Lobby* const lobby = KX_Lobby::Platform_GetLobby();
    return lobby != nullptr ? lobby->GetState() : 0;
}

// Score records are looked up by client ID plus local player: with client ID 2, local player 1 has
// record 3. The result can be null, which callers test.
KX_PlayerInfo* RecordOf(uint32_t player) { return KX_MP_Scoring::GetPlayerInfo(Tavik_Network::GetClientID() + player); }

// Values from a profile or a score message may be anything: they are brought into the rows' range.
uint32_t Clamped(int32_t value, uint32_t maximum) {
    // The sign is tested before the cast, as -1 cast to unsigned would be huge and end up at the
    // maximum instead of 0. With a maximum of 3, -1 gives 0 and 7 gives 3.
    return value < 0 ? 0u : (static_cast<uint32_t>(value) > maximum ? maximum : static_cast<uint32_t>(value));
}
}  // namespace

KX_Lobby_CharacterTab::KX_Lobby_CharacterTab() : KX_LobbyTab(KX_MENUPAGE_LOBBY_CHARACTER_TAB, kTitleString) {
    m_fHighlightLeft = 0.16f;
    m_fHighlightRight = 0.46f;
    m_fValueColumnRight = 0.69f;
}

KX_Lobby_CharacterTab::~KX_Lobby_CharacterTab() {
    // The same clean-up as in OnDeactivate, for a tab destroyed while still open; after a normal
    // close the pointers are null and nothing happens.
    DeleteRows();
    delete m_pxSkinSelect;
    delete m_pxInnerFrame;
}

// In NONE and LEFT nothing is written to profile or record. Update also leaves the row texts and
// the change of player alone then; m_uLastPlayer keeps its value, so the change is still noticed
// once stores are allowed again.
bool KX_Lobby_CharacterTab::StoresAllowed() const {
    const int32_t state = LobbyState();
    return state != KX_Lobby::LOBBY_STATE_NONE && state != KX_Lobby::LOBBY_STATE_LEFT;
}

void KX_Lobby_CharacterTab::LoadChoice(uint32_t player, uint32_t& character, uint32_t& underslungType) {
    const KX_PlayerProfile* const profile = KX_Settings::GetPlayerProfile(player);
    const KX_PlayerInfo* const record = RecordOf(player);
    // The profile comes before the score record, and fixed defaults serve a player who has
    // neither. The results are clamped because they go into the members the rows edit and are
    // later used as table indices.
    if (profile != nullptr) {
        character = Clamped(profile->m_eMPCharacter, kMaxCharacter);
        underslungType = Clamped(profile->m_eMPUnderslungType, kMaxUnderslungType);
    } else if (record != nullptr) {
        character = Clamped(record->m_eCharacter, kMaxCharacter);
        underslungType = Clamped(record->m_eUnderslungType, kMaxUnderslungType);
    } else {
        character = 0;
        underslungType = kDefaultUnderslungType;
    }
}

void KX_Lobby_CharacterTab::StoreChoice(uint32_t player, uint32_t character, uint32_t underslungType) {
    if (KX_PlayerInfo* const record = RecordOf(player)) {
        record->SetCharacter(static_cast<int32_t>(character), static_cast<int32_t>(underslungType));
    }
    if (KX_PlayerProfile* const profile = KX_Settings::GetPlayerProfile(player)) {
        // Compared before the new values are written, since afterwards there would be no
        // difference to see. The profile is marked as changed only for a real change, so opening
        // and closing the tab does not mark it.
        const bool changed = profile->m_eMPCharacter != static_cast<int32_t>(character) ||
                             profile->m_eMPUnderslungType != static_cast<int32_t>(underslungType);
        profile->m_eMPCharacter = static_cast<int32_t>(character);
        profile->m_eMPUnderslungType = static_cast<int32_t>(underslungType);
        if (changed) {
            profile->SetIsChanged(true);
        }
    }
}

void KX_Lobby_CharacterTab::CreateRows() {
    const uint32_t localPlayers = KX_Settings::s_uNumberOfLocalPlayers;
    // The order of both arrays must match the ROW_ values, as the row number indexes them as well
    // as the labels, positions and texts.
    uint32_t* const values[kNumRows] = {&m_uPlayer, &m_uCharacter, &m_uUnderslungType};
    // The maxima are inclusive: four local players give 0 to 3. With no local players the test
    // gives 0, where the unsigned subtraction would wrap round to a huge range.
    const uint32_t maxima[kNumRows] = {localPlayers > 0 ? localPlayers - 1 : 0, kMaxCharacter, kMaxUnderslungType};
    for (uint32_t row = 0; row < kNumRows; ++row) {
        Tavik_MenuAction action{};
        action.m_uType = TAVIK_MENUACTION_ITEM_ACTION;
        action.m_uParameter = row;
        // The option keeps pointers into this tab: to the value it edits and to the text buffer
        // that WriteRowTexts fills. The button in turn points to the option, so the rows must not
        // outlive the tab.
        m_axOptions[row] = KX_MenuOption::Numeric(action, kRowLabels[row], values[row], maxima[row],
                                                  KX_MENUOPTION_FLAG_WRAP, m_aawcTexts[row]);
        if (m_apxRows[row] == nullptr) {
            m_apxRows[row] = new (std::nothrow) KX_StdMenuElement_TextButton();
        }
        KX_StdMenuElement_TextButton* const button = m_apxRows[row];
        // When memory runs out this row is missing and the others still work; code that uses
        // m_apxRows has to allow for null.
        if (button == nullptr) {
            continue;
        }
        button->SetParentMenu(this);
        button->SetOption(&m_axOptions[row]);
        button->SetClickAction(&m_axOptions[row].m_xAction);
        button->SetText(Text(kRowLabels[row]));
        button->m_iFontId = KX_Menus::GetFontHandle(KX_FONT_MAIN);
        button->m_fSecondScale = KX_Menus::GetFontScale();
        button->SetClipRect(&m_xClipRect);
        button->SetLeftPos(Tavik_Vector_2(kRowX, kRowY[row]));
        button->SetColour(kButtonColour);
        // The player row is on the page only when there is more than one player to choose.
        const bool onPage = row != ROW_PLAYER || localPlayers >= 2;
        // Removed first so that a button kept from an earlier call is not listed twice, and so
        // that the player row drops out when fewer than two players are left.
        m_xElements.Remove(button);
        if (onPage) {
            m_xElements.Append(button);
        }
        button->OnDeselect(0);
    }
}

void KX_Lobby_CharacterTab::DeleteRows() {
    for (KX_StdMenuElement_TextButton*& button : m_apxRows) {
        if (button == nullptr) {
            continue;
        }
        // The button is taken out of the element list and out of the selection slots before it is
        // deleted; either would otherwise keep a pointer to freed memory.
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

void KX_Lobby_CharacterTab::WriteRowTexts() {
    const KX_PlayerInfo* const record = RecordOf(m_uPlayer);
    // A player whose profile has no name yet is shown by his number, as one without a record.
    if (record != nullptr && record->GetPlayerName()[0] != 0) {
        // A name is printed as text, never used as a format.
        Tavik_PrintfToBfr(m_aawcTexts[ROW_PLAYER], u"%s", KX_PlayerInfo::kNameLength, true, record->GetPlayerName());
    } else {
        // Players are counted from 1 on screen, so player 0 without a name is shown as "1".
        Tavik_PrintfToBfr(m_aawcTexts[ROW_PLAYER], u"%d", kTextLength, true, static_cast<int32_t>(m_uPlayer + 1));
    }
    const int32_t character = static_cast<int32_t>(m_uCharacter);
    Tavik_PrintfToBfr(m_aawcTexts[ROW_CHARACTER], u"%s", kTextLength, true,
                      m_uCharacter <= kMaxCharacter ? Text(KX_GameRules::GetCharacterName(character)) : u"");
    // The range test comes before the table lookup, so a type above the maximum gives an empty
    // text and does not read past kUnderslungStrings.
    Tavik_PrintfToBfr(m_aawcTexts[ROW_UNDERSLUNG], u"%s", kTextLength, true,
                      m_uUnderslungType <= kMaxUnderslungType
                          ? Text(KX_MenuElement_PlayerList::kUnderslungStrings[m_uUnderslungType])
                          : u"");
}

bool KX_Lobby_CharacterTab::OnActivate() {
    // The character file is loaded only outside a game, unless the skip setting is 1, and only if
    // the check skin is not there yet, so reopening the tab does not load it again.
    if (!KX_Game_Core::s_bIsInitialised && KX_Menu_DbgSkipProfile::s_eSkipSetting != 1 &&
        Tavik_Animation_System::s_xHandler.GetSkinByHash(kCheckSkin) == nullptr) {
        Tavik_ChunkLoading_System::LoadTavikFile(kCharacterFile, nullptr);
    }
    // Both the edited player and the one seen at the last update start at the first player: otherwise
    // the first update would store the first player's choice for the player shown when the tab closed.
    m_uPlayer = 0;
    m_uLastPlayer = 0;
    LoadChoice(0, m_uCharacter, m_uUnderslungType);
    if (m_pxInnerFrame == nullptr) {
        m_pxInnerFrame = new (std::nothrow) KX_MenuElement_InnerFrame(this);
        if (m_pxInnerFrame != nullptr) {
            m_pxInnerFrame->SetPositionAndExtent(kInnerFramePosition, kInnerFrameExtent);
        }
    }
    // Tested again after the load above: without the skin the tab opens with its frame and rows
    // but no picture, and the other methods allow for a null m_pxSkinSelect.
    if (m_pxSkinSelect == nullptr && Tavik_Animation_System::s_xHandler.GetSkinByHash(kCheckSkin) != nullptr) {
        m_pxSkinSelect = new (std::nothrow) KX_MenuElement_SkinSelect(this);
        if (m_pxSkinSelect != nullptr) {
            m_pxSkinSelect->SetPositionAndExtent(kSkinSelectPosition, kSkinSelectExtent);
            m_pxSkinSelect->m_eCharacter = static_cast<int32_t>(m_uCharacter);
        }
    }
    // Needs the choice loaded above, as the rows show those members; the texts are written once
    // the rows exist.
    CreateRows();
    WriteRowTexts();
    for (Tavik_MenuElement*& selected : m_apxSelectedElement) {
        selected = nullptr;
    }
    // The tab opens with its first row in use focused: the player row when there are players to choose.
    const uint32_t focus = KX_Settings::s_uNumberOfLocalPlayers >= 2 ? ROW_PLAYER : ROW_CHARACTER;
    if (m_apxRows[focus] != nullptr) {
        SetSelectedItemSilently(m_apxRows[focus], 0);
    }
    // Called last, so the leave and start buttons are created after the rows.
    return KX_LobbyTab::OnActivate();
}

bool KX_Lobby_CharacterTab::OnDeactivate() {
    // Saves the choice of the player now shown, which Update stores only on a change of player.
    if (StoresAllowed()) {
        StoreChoice(m_uPlayer, m_uCharacter, m_uUnderslungType);
    }
    const bool result = KX_LobbyTab::OnDeactivate();
    delete m_pxInnerFrame;
    m_pxInnerFrame = nullptr;
    delete m_pxSkinSelect;
    m_pxSkinSelect = nullptr;
    DeleteRows();
    return result;
}

bool KX_Lobby_CharacterTab::Update() {
    // The picture follows the character row here. After a change of player the new character is
    // loaded further down, so the picture catches up on the next update.
    if (m_pxSkinSelect != nullptr && m_pxSkinSelect->GetCharacterType() != static_cast<int32_t>(m_uCharacter)) {
        m_pxSkinSelect->SetCharacterType(static_cast<int32_t>(m_uCharacter), false);
    }
    if (StoresAllowed()) {
        WriteRowTexts();
        if (m_uPlayer != m_uLastPlayer) {
            // The store must come before the load, because both use the same two members. If
            // player 0 has picked character 2 and the row moves to player 1, character 2 is stored
            // for player 0, and only then is player 1's choice read over it.
            StoreChoice(m_uLastPlayer, m_uCharacter, m_uUnderslungType);
            LoadChoice(m_uPlayer, m_uCharacter, m_uUnderslungType);
            m_uLastPlayer = m_uPlayer;
            // The texts written above paired the new player's name with the old player's choice,
            // so they are written again.
            WriteRowTexts();
        }
    }
    return KX_LobbyTab::Update();
}

bool KX_Lobby_CharacterTab::Render() {
    Tavik_Font_System::SetFont(KX_Menus::GetFontHandle(KX_FONT_MAIN));
    const float scale = KX_Menus::GetFontScale();
    const uint32_t colour = TextColour();
    const int32_t character = static_cast<int32_t>(m_uCharacter);
    const int32_t scope = KX_GameRules::GetCharacterScopeLevel(character);
    const int32_t inventory = KX_GameRules::GetCharacterInventoryLevel(character);
    // In the order of kAbilityLabels and kAbilityY. A scope level of 2 gives string 446; a level
    // outside 0 to 4 gives -1, which prints as an empty text.
    const int32_t values[4] = {
        scope >= 0 && scope <= 4 ? kFirstLevelString + scope : -1,
        inventory >= 0 && inventory <= 4 ? kFirstLevelString + inventory : -1,
        kRadarStrings[character == 0 ? 0 : 1],
        character >= 0 && character <= 3 ? kSpecialStrings[character] : -1,
    };
    // Each line is a label starting at 0.46 and a value right-aligned to 0.86, both in the font
    // set above and at the page's alpha.
    for (uint32_t line = 0; line < 4; ++line) {
        Tavik_Font_System::Print(kAbilityLabelX, kAbilityY[line], scale, colour, kLabelFormat, Text(kAbilityLabels[line]));
        Tavik_Font_System::Print(kAbilityValueX, kAbilityY[line], scale, colour, kValueFormat, Text(values[line]));
    }
    return KX_LobbyTab::Render();
}
