// The multiplayer score table as a list box: one row per player of the game, sorted by score, then the
// players who have left. The rows are rebuilt from the table every frame; the selection stays on the
// same player while the order changes, and choosing a row of another console's player reports it to the
// owner page through a callback.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/menu/Tavik_MenuAction.h"
#include "game/menus/KX_MenuElement_ListBox.h"

class KX_PlayerInfo;

// What a column of the player list shows.
enum KX_PLAYERLIST_COLUMN_TYPE : uint32_t {
    KX_PLAYERLIST_COLUMN_READY = 0,
    KX_PLAYERLIST_COLUMN_NAME = 1,
    KX_PLAYERLIST_COLUMN_CHARACTER = 2,
    KX_PLAYERLIST_COLUMN_UNDERSLUNG = 3,
    KX_PLAYERLIST_COLUMN_CONNECTION = 4,
    KX_PLAYERLIST_COLUMN_SCORE = 5,
    KX_PLAYERLIST_COLUMN_FIRST_COUNTER = 6,  // 6 to 14: nine statistic counters
    KX_PLAYERLIST_COLUMN_LAST_COUNTER = 14,
    KX_PLAYERLIST_COLUMN_CONSOLE_ICON = 15,
    KX_PLAYERLIST_COLUMN_COUNT = 16,
};

// One row: the id of the player it shows.
class KX_PlayerList_Item : public KX_List_Item {
public:
    uint32_t m_uPlayerId = 999;
};

class KX_MenuElement_PlayerList : public KX_MenuElement_ListBox {
public:
    using SelectCallback = void (*)(uint32_t playerId, void* userData);

    static constexpr uint32_t kNoPlayer = 999;
    static constexpr uint32_t kNumLayouts = 3;
    // The most columns a layout has (console icons come first; none on this console).
    static constexpr uint32_t kMaxColumns = 16;
    static constexpr float kItemSpacing = 0.04f;
    static constexpr uint32_t kNameTitleFormat = 451;
    static constexpr uint32_t kOtherTitleFormat = 453;
    static constexpr int32_t kNameHeaderString = 306;
    static constexpr int32_t kScoreHeaderString = 309;
    // The underslung types' names (types 0 to 3).
    static constexpr int32_t kUnderslungStrings[4] = {459, 462, 461, 460};
    // The record's counters (numbered from 1 in declaration order) that columns 6 to 14 show.
    static constexpr uint32_t kCounterColumns[9] = {1, 2, 4, 3, 16, 5, 6, 7, 11};
    static const float s_afColumnWidths[KX_PLAYERLIST_COLUMN_COUNT];

    explicit KX_MenuElement_PlayerList(Tavik_MenuLayer* layer);
    ~KX_MenuElement_PlayerList() override;

    bool OnActivate() override;
    bool OnDeactivate() override;
    bool Update() override;
    // A row with player id 999 and the current column count.
    KX_List_Item* AddItem(bool append) override;
    void Reset() override;

    // Builds the columns once per activation.
    void Setup();
    // The text of one cell; the empty text without a record. Numbers go to a buffer shared by all lists.
    const char16_t* GetTextForColumn(uint32_t column, uint32_t type, const KX_PlayerInfo* record);
    // The rows' action: calls the select callback of the layer's player list with its selected player.
    static bool OnSelectPlayer(Tavik_MenuLayer* layer, uint32_t parameter);
    uint32_t GetGuidForSelectedPlayer() const;

    void SetSelectCallback(SelectCallback callback, void* userData) {
        m_pfnSelectCallback = callback;
        m_pSelectCallbackUserData = userData;
    }
    void SetShowDepartedPlayers(bool show) { m_bShowDepartedPlayers = show; }
    void SetShowTotals(bool show) { m_bShowTotals = show; }
    // Takes effect at the next set-up (the next activation).
    void SetLayout(uint32_t layout) { m_uCurrentLayout = layout < kNumLayouts ? layout : 0; }
    uint32_t GetLayout() const { return m_uCurrentLayout; }
    const uint32_t* GetLayoutColumns(uint32_t layout, uint32_t& count) const;

    // Console hooks.
    static uint32_t Platform_GetIconCount() { return 0; }
    static const char16_t* Platform_GetIcon(uint32_t /*column*/, const KX_PlayerInfo* /*player*/) { return u""; }
    static bool Platform_OverridePlayerColour(const KX_PlayerInfo* /*player*/, bool /*selected*/, float /*alpha*/,
                                              uint32_t& /*colour*/) {
        return false;
    }

    SelectCallback m_pfnSelectCallback = nullptr;
    void* m_pSelectCallbackUserData = nullptr;
    bool m_bSetUp = false;
    bool m_bShowDepartedPlayers = true;
    uint32_t* m_apuLayouts[kNumLayouts] = {};
    uint32_t m_auLayoutLengths[kNumLayouts] = {};
    uint32_t m_uCurrentLayout = 0;
    bool m_bShowTotals = false;
    Tavik_MenuAction m_xSelectAction{};

private:
    void FreeLayouts();
    // The record of row `row`: the table's players first, then the departed ones.
    const KX_PlayerInfo* RecordForRow(uint32_t row) const;
    // Moves the selection one row at a time towards the player's row; stops on a failed step.
    void ReselectPlayer(uint32_t playerId);
};
