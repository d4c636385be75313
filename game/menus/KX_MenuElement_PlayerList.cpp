/*
 * Fills a list box from the multiplayer score table. Setup builds the column lists, the widths and
 * the title row once per activation; each Update then matches the number of rows to the number of
 * players, sorts the table, rewrites the cells and moves the selection back to the player it was
 * on. Rows are only slots that carry a player id, because after a sort the same row can show
 * someone else. A chosen row runs a static function that finds the list again through its layer
 * and hands the selected id to the callback.
 */
#include "game/menus/KX_MenuElement_PlayerList.h"

#include <new>

#include "engine/core/Tavik_PrintfToBfr.h"
#include "engine/menu/Tavik_MenuLayer.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/core/KX_GameRules.h"
#include "game/core/KX_MP_Scoring.h"
#include "game/core/KX_PlayerInfo.h"

// Relative widths indexed by column type, not by position. They need not add up to 1, since Setup
// divides them by the sum of the columns in use.
const float KX_MenuElement_PlayerList::s_afColumnWidths[KX_PLAYERLIST_COLUMN_COUNT] = {
    0.05f, 0.6f, 0.3f, 0.3f, 0.05f, 0.25f, 0.07f, 0.07f, 0.07f, 0.07f, 0.07f, 0.07f, 0.07f, 0.07f, 0.07f, 0.05f};

namespace {

constexpr uint32_t kLayoutNameScore[] = {KX_PLAYERLIST_COLUMN_NAME, KX_PLAYERLIST_COLUMN_SCORE};
constexpr uint32_t kLayoutNameCharacter[] = {KX_PLAYERLIST_COLUMN_NAME, KX_PLAYERLIST_COLUMN_CHARACTER,
                                             KX_PLAYERLIST_COLUMN_UNDERSLUNG};
// Types 6 to 14 go through kCounterColumns: type 8 is its entry 2, counter 4, the deaths. Type 10
// (counter 16, shots fired) is left out of this layout.
constexpr uint32_t kLayoutStatistics[] = {KX_PLAYERLIST_COLUMN_NAME, 6, 7, 8, 9, 11, 12, 13, 14};

struct LayoutTable {
    const uint32_t* m_puColumns;
    uint32_t m_uCount;
};
// The counts are written by hand and must match the arrays above, because Setup reads exactly that
// many entries.
constexpr LayoutTable kLayouts[KX_MenuElement_PlayerList::kNumLayouts] = {
    {kLayoutNameScore, 2}, {kLayoutNameCharacter, 3}, {kLayoutStatistics, 9}};

// Numbers and glyphs of every player list are written here and copied into their rows at once.
constexpr uint32_t kNumberBufferLength = 10;
char16_t g_awcNumberBuffer[kNumberBufferLength] = {};

// Two results cannot be held at once: the second call overwrites the text returned by the first.
const char16_t* NumberText(int32_t value) {
    Tavik_PrintfToBfr(g_awcNumberBuffer, u"%i", kNumberBufferLength, true, value);
    return g_awcNumberBuffer;
}

// Turns a negative id or a missing string into the empty text, so callers never receive null.
const char16_t* LocalisedOrEmpty(int32_t stringId) {
    const char16_t* const text = stringId >= 0 ? Tavik_LocalisedText::GetString(stringId) : nullptr;
    return text != nullptr ? text : u"";
}

// Counter n (1 to 18) of a record in declaration order; 0 outside.
int32_t Counter(const KX_PlayerInfo& record, uint32_t number) {
    // The position in this array is the counter's number, which kCounterColumns refers to;
    // inserting or moving an entry changes what the columns show.
    const uint32_t counters[] = {record.m_uKills,           record.m_uTeamKills,     record.m_uSuicides,
                                 record.m_uDeaths,          record.m_uGrenadesThrown, record.m_uMinesLaid,
                                 record.m_uWeapon4Kills,    record.m_uDamageDealt,   record.m_uPoints,
                                 record.m_uBonusPoints,     record.m_uKillMoves,     record.m_uSalvageCollected,
                                 record.m_uReservedCounter, record.m_uHeadshots,     record.m_uTankShots,
                                 record.m_uShotsFired,      record.m_uShotsHit,      record.m_uDamageTaken};
    return number >= 1 && number <= 18 ? static_cast<int32_t>(counters[number - 1]) : 0;
}

}  // namespace

KX_MenuElement_PlayerList::KX_MenuElement_PlayerList(Tavik_MenuLayer* layer) : KX_MenuElement_ListBox(layer) {
    m_xSelectAction.m_uType = TAVIK_MENUACTION_CALL_LAYER_FUNCTION;
    // The action is filled once here, and Update copies it into the rows that may be chosen.
    m_xSelectAction.m_pfnLayerFunction = &KX_MenuElement_PlayerList::OnSelectPlayer;
}

KX_MenuElement_PlayerList::~KX_MenuElement_PlayerList() { FreeLayouts(); }

// Leaves null pointers and zero lengths behind, so it can run repeatedly and a freed layout reads
// as one without columns.
void KX_MenuElement_PlayerList::FreeLayouts() {
    for (uint32_t layout = 0; layout < kNumLayouts; ++layout) {
        delete[] m_apuLayouts[layout];
        m_apuLayouts[layout] = nullptr;
        m_auLayoutLengths[layout] = 0;
    }
}

bool KX_MenuElement_PlayerList::OnActivate() {
    m_uCurrentLayout = 0;
    m_bShowTotals = false;
    // Builds only when OnDeactivate or Reset has cleared m_bSetUp since the last set-up; otherwise
    // it returns at once.
    Setup();
    return KX_MenuElement_ListBox::OnActivate();
}

bool KX_MenuElement_PlayerList::OnDeactivate() {
    const bool result = KX_MenuElement_ListBox::OnDeactivate();
    m_bSetUp = false;
    return result;
}

// An unknown layout, or one whose allocation failed, gives null together with a count of 0, so a
// loop bounded by the count never reads the null pointer.
const uint32_t* KX_MenuElement_PlayerList::GetLayoutColumns(uint32_t layout, uint32_t& count) const {
    count = layout < kNumLayouts ? m_auLayoutLengths[layout] : 0;
    return layout < kNumLayouts ? m_apuLayouts[layout] : nullptr;
}

void KX_MenuElement_PlayerList::Setup() {
    if (m_bSetUp) {
        return;
    }
    const uint32_t icons = Platform_GetIconCount();
    // Rows made for another layout have other columns: the next update makes them again.
    Clear();
    FreeLayouts();
    for (uint32_t layout = 0; layout < kNumLayouts; ++layout) {
        const uint32_t length = icons + kLayouts[layout].m_uCount;
        uint32_t* const columns = new (std::nothrow) uint32_t[length];
        // The length stays 0 from FreeLayouts, so the failed layout is simply empty and the others
        // are still built.
        if (columns == nullptr) {
            continue;
        }
        for (uint32_t column = 0; column < icons; ++column) {
            columns[column] = KX_PLAYERLIST_COLUMN_CONSOLE_ICON;
        }
        for (uint32_t column = 0; column < kLayouts[layout].m_uCount; ++column) {
            columns[icons + column] = kLayouts[layout].m_puColumns[column];
        }
        m_apuLayouts[layout] = columns;
        m_auLayoutLengths[layout] = length;
    }
    uint32_t count = 0;
    const uint32_t* const columns = GetLayoutColumns(m_uCurrentLayout, count);
    float widths[kMaxColumns] = {};
    float sum = 0.0f;
    // The local array holds kMaxColumns widths, so a longer layout is cut to that many here and in
    // the count below. A type outside the width table takes the width of type 0.
    for (uint32_t column = 0; column < count && column < kMaxColumns; ++column) {
        widths[column] = s_afColumnWidths[columns[column] < KX_PLAYERLIST_COLUMN_COUNT ? columns[column] : 0];
        sum += widths[column];
    }
    if (count > kMaxColumns) {
        count = kMaxColumns;
    }
    // Layout 0 has widths 0.6 and 0.25 with sum 0.85, which become about 0.706 and 0.294. The test
    // on the sum keeps an empty layout from dividing by zero.
    for (uint32_t column = 0; column < count && sum > 0.0f; ++column) {
        widths[column] /= sum;
    }
    // Must come before the title row is made, since that row gets one text per column.
    SetColumns(count, widths);
    m_uFlags |= FLAG_DRAW_FRAME;
    SetItemSpacing(kItemSpacing);
    // The title row is made again for the new columns.
    delete m_pxTitleItem;
    m_pxTitleItem = nullptr;
    if (KX_List_Item* const title = CreateTitleBarItem()) {
        for (uint32_t column = 0; column < count; ++column) {
            const bool isName = columns[column] == KX_PLAYERLIST_COLUMN_NAME;
            // 451 is 0x1C3, the list box's left-aligned format, and 453 is 0x1C5, its centred one.
            // They are chosen by type because the name would not be the first column if icons
            // stood before it. Columns other than name and score keep an empty title.
            SetColumnTextFormat(column, isName ? kNameTitleFormat : kOtherTitleFormat);
            if (isName) {
                title->SetColumnText(column, LocalisedOrEmpty(kNameHeaderString), true);
            } else if (columns[column] == KX_PLAYERLIST_COLUMN_SCORE) {
                title->SetColumnText(column, LocalisedOrEmpty(kScoreHeaderString), true);
            }
        }
    }
    // Set even when an allocation failed, so the work is not repeated every frame.
    m_bSetUp = true;
}

// Makes rows of the derived type, which the casts in Update, ReselectPlayer and
// GetGuidForSelectedPlayer rely on. Unlike the base class it returns null when there are no
// columns, which also ends the filling loop in Update.
KX_List_Item* KX_MenuElement_PlayerList::AddItem(bool append) {
    KX_PlayerList_Item* const row = new (std::nothrow) KX_PlayerList_Item();
    if (row == nullptr || !row->SetNumberOfColumns(m_uNumColumns) || m_uNumColumns == 0) {
        delete row;
        return nullptr;
    }
    // Allocated before anything is linked, so a failure leaves the list as it was.
    ItemNode* const node = new (std::nothrow) ItemNode();
    if (node == nullptr) {
        delete row;
        return nullptr;
    }
    node->m_pxItem = row;
    // The conditional picks the neighbour's link, or the opposite end of the list when it is
    // empty, so a first row becomes both first and last.
    if (append) {
        node->m_pxPrev = m_pxLastNode;
        (m_pxLastNode != nullptr ? m_pxLastNode->m_pxNext : m_pxFirstNode) = node;
        m_pxLastNode = node;
    } else {
        node->m_pxNext = m_pxFirstNode;
        (m_pxFirstNode != nullptr ? m_pxFirstNode->m_pxPrev : m_pxLastNode) = node;
        m_pxFirstNode = node;
    }
    ++m_uNumItems;
    if (m_uNumItems == 1) {
        SetSelectable(true);
        // Set directly rather than through SelectNode, so filling an empty list does not count as
        // a move of the selection.
        m_pxSelected = node;
    }
    // A row added at the front shifts the index of all the others.
    RecalculateItemIndices();
    return row;
}

void KX_MenuElement_PlayerList::Reset() {
    FreeLayouts();
    // The base class drops the columns below, so the next Update has to run Setup again.
    m_bSetUp = false;
    KX_MenuElement_ListBox::Reset();
}

// The result may point into the shared number buffer, so it must be copied before the next cell is
// asked for. Types without a case, such as ready and connection, give the empty text.
const char16_t* KX_MenuElement_PlayerList::GetTextForColumn(uint32_t column, uint32_t type,
                                                            const KX_PlayerInfo* record) {
    if (record == nullptr) {
        return u"";
    }
    switch (type) {
        case KX_PLAYERLIST_COLUMN_NAME:
            return record->GetPlayerName();
        case KX_PLAYERLIST_COLUMN_CHARACTER: {
            // The character comes from a score message: only the four characters have names.
            const int32_t character = record->m_eCharacter;
            return character >= 0 && character < KX_MP_CHARACTER_COUNT
                       ? LocalisedOrEmpty(KX_GameRules::GetCharacterName(character))
                       : u"";
        }
        case KX_PLAYERLIST_COLUMN_UNDERSLUNG: {
            // Hides the parameter of the same name. The range test guards the four-entry table,
            // where type 1 picks string 462.
            const int32_t type = record->m_eUnderslungType;
            return type >= 0 && type < 4 ? LocalisedOrEmpty(kUnderslungStrings[type]) : u"";
        }
        case KX_PLAYERLIST_COLUMN_SCORE:
            return NumberText(record->GetPlayerScore());
        case KX_PLAYERLIST_COLUMN_CONSOLE_ICON:
            return Platform_GetIcon(column, record);
        default:
            if (type >= KX_PLAYERLIST_COLUMN_FIRST_COUNTER && type <= KX_PLAYERLIST_COLUMN_LAST_COUNTER) {
                // Type 14 is entry 8 of kCounterColumns, counter 11, the kill moves.
                return NumberText(Counter(*record, kCounterColumns[type - KX_PLAYERLIST_COLUMN_FIRST_COUNTER]));
            }
            return u"";
    }
}

const KX_PlayerInfo* KX_MenuElement_PlayerList::RecordForRow(uint32_t row) const {
    const uint32_t players = KX_MP_Scoring::GetNumberOfPlayers();
    // The character layout always shows the round's choice.
    const bool totals = m_bShowTotals && m_uCurrentLayout != 1;
    if (row < players) {
        return totals ? KX_MP_Scoring::GetPlayerTotalsByIndex(row) : KX_MP_Scoring::GetPlayerInfoByIndex(row);
    }
    // Cannot wrap below zero, since row is at least players here. With 4 players and 2 departed,
    // rows 4 and 5 are departed entries 0 and 1, and row 6 has no record.
    const uint32_t departed = row - players;
    if (departed >= KX_MP_Scoring::s_uNumberOfDepartedPlayers) {
        return nullptr;
    }
    if (totals) {
        return KX_MP_Scoring::s_ppxDepartedTotalScores != nullptr ? KX_MP_Scoring::s_ppxDepartedTotalScores[departed]
                                                                  : nullptr;
    }
    return KX_MP_Scoring::GetDepartedPlayerInfoByIndex(departed);
}

void KX_MenuElement_PlayerList::ReselectPlayer(uint32_t playerId) {
    int32_t target = -1;
    int32_t index = 0;
    for (ItemNode* node = m_pxFirstNode; node != nullptr; node = node->m_pxNext, ++index) {
        if (static_cast<const KX_PlayerList_Item*>(node->m_pxItem)->m_uPlayerId == playerId) {
            target = index;
            break;
        }
    }
    // The player has no row any more: the selection stays where it is, on whoever that row shows
    // now.
    if (target < 0) {
        return;
    }
    // One step per row at most: a step that cannot move (an unselectable row in the way, or nothing
    // selected) would otherwise be tried for ever.
    for (uint32_t step = 0; step < m_uNumItems; ++step) {
        const int32_t selected = GetSelectedItemIndex();
        if (selected == target) {
            return;
        }
        // From row 4 to row 1 this takes three steps up, and the fourth pass finds the target and
        // returns.
        const bool moved = selected < target ? ScrollDown() : ScrollUp();
        if (!moved) {
            return;
        }
    }
}

bool KX_MenuElement_PlayerList::Update() {
    Setup();
    // Read before the loop below gives the rows new ids; afterwards the selected row could already
    // name another player.
    const uint32_t remembered = GetGuidForSelectedPlayer();

    const uint32_t players = KX_MP_Scoring::GetNumberOfPlayers();
    const uint32_t rows = players + (m_bShowDepartedPlayers ? KX_MP_Scoring::s_uNumberOfDepartedPlayers : 0);
    // A failed AddItem ends the loop, and the list shows fewer rows until a later frame succeeds.
    while (m_uNumItems < rows && AddItem(true) != nullptr) {
    }
    while (m_uNumItems > rows && m_pxLastNode != nullptr) {
        KX_List_Item* const last = m_pxLastNode->m_pxItem;
        // RemoveItem hands the row back to the caller, so it is unlinked first and then deleted
        // here.
        RemoveItem(last);
        delete last;
    }

    // RecordForRow goes by table index, so the table must be in its final order before any row is
    // filled.
    KX_MP_Scoring::SortPlayers(KX_MP_SCORE_SORT_BY_SCORE);

    uint32_t count = 0;
    const uint32_t* const columns = GetLayoutColumns(m_uCurrentLayout, count);
    // The rows have only m_uNumColumns texts, which can be fewer than the layout lists, for
    // example when SetColumns failed.
    if (count > m_uNumColumns) {
        count = m_uNumColumns;
    }
    uint32_t rowIndex = 0;
    for (ItemNode* node = m_pxFirstNode; node != nullptr; node = node->m_pxNext, ++rowIndex) {
        auto* const row = static_cast<KX_PlayerList_Item*>(node->m_pxItem);
        const KX_PlayerInfo* const record = RecordForRow(rowIndex);
        row->m_uPlayerId = record != nullptr ? record->GetPlayerId() : kNoPlayer;
        for (uint32_t column = 0; column < count; ++column) {
            row->SetColumnText(column, GetTextForColumn(column, columns[column], record), true);
        }
        uint32_t colour = 0;
        const bool own = Platform_OverridePlayerColour(record, node == m_pxSelected, 1.0f, colour);
        row->SetColour(own, colour);
        // Only another console's player can be chosen, and only with a callback set. The empty
        // action in the other branch is needed because the row may have shown a different player
        // in the last frame.
        if (m_pfnSelectCallback != nullptr && record != nullptr &&
            !KX_MP_Scoring::Client_PlayerIsLocalPlayer(record->GetPlayerId())) {
            row->SetAction(m_xSelectAction);
        } else {
            row->SetAction(Tavik_MenuAction{});
        }
    }

    // Rows without a record also carry kNoPlayer, so searching for it could move the selection to
    // a blank row.
    if (remembered != kNoPlayer) {
        ReselectPlayer(remembered);
    }
    // Runs last, so the base class works with this frame's rows and the restored selection.
    return KX_MenuElement_ListBox::Update();
}

uint32_t KX_MenuElement_PlayerList::GetGuidForSelectedPlayer() const {
    const auto* const row = static_cast<const KX_PlayerList_Item*>(GetSelectedItem());
    return row != nullptr ? row->m_uPlayerId : kNoPlayer;
}

// The action carries no list, so the layer's elements are searched and the first player list with
// a callback answers; a second one on the same page would not be reached. The callback receives
// kNoPlayer when nothing is selected.
bool KX_MenuElement_PlayerList::OnSelectPlayer(Tavik_MenuLayer* layer, uint32_t /*parameter*/) {
    if (layer == nullptr) {
        return false;
    }
    for (auto* node = layer->m_xElements.GetHead(); node != nullptr; node = node->m_pxNext) {
        auto* const list = dynamic_cast<KX_MenuElement_PlayerList*>(node->m_xData);
        if (list != nullptr && list->m_pfnSelectCallback != nullptr) {
            list->m_pfnSelectCallback(list->GetGuidForSelectedPlayer(), list->m_pSelectCallbackUserData);
            return true;
        }
    }
    return false;
}
