// The digipad's manufacture tab: twelve item cells that turn salvage into ammunition, grenades and
// health packs. The inventory owns the costs, batch sizes, maxima and what is unlocked; the tab shows
// them, and its manufacture queue takes the orders.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/menus/KX_MenuTab.h"

class KX_Player_Dazidi;

// One manufacture cell's record.
struct KX_ManufactureData {
    int32_t m_eItem;  // -1: an empty cell
    uint32_t m_uIconHash;
    int32_t m_iNameString;
    int32_t m_iDescriptionString;
    int32_t m_iTypeString;
    int32_t m_iExtraString;
};

class KX_ManufactureMenu : public KX_MenuTab {
public:
    static constexpr uint32_t kNumCells = 12;
    static constexpr int32_t kTabTitleString = 588;
    // The console's "all" shortcut as an item action: as many batches as fit.
    static constexpr uint32_t kOrderAll = 1000;
    static constexpr uint32_t kSoundOrdered = 1710;
    static constexpr uint32_t kSoundRefused = 1704;

    KX_ManufactureMenu();
    ~KX_ManufactureMenu() override;

    bool DoItemAction(uint32_t item) override;

    // The batches an order asks for: 1, or for the "all" shortcut as many whole batches as fit.
    static uint32_t GetBatchesToOrder(const KX_Player_Dazidi* inventory, int32_t item, bool all);
    // The cell's count text in batches: held (clamped to the maximum) and the maximum.
    static void GetCountInBatches(const KX_Player_Dazidi* inventory, int32_t item, uint32_t& held, uint32_t& maximum);
    // The second column's text: the rifle and sniper ammunition name their upgraded rounds once owned.
    static int32_t GetExtraString(const KX_ManufactureData& record, const KX_Player_Dazidi* inventory);
    // Places an order for the record's item; the menu sound says whether it was taken. True when taken.
    static bool PlaceOrder(KX_Player_Dazidi* inventory, int32_t item, uint32_t batches);

    // The record of the highlighted cell (the item action's parameter is a cell index or kOrderAll).
    uint32_t m_uHighlightedCell = 0;
};

extern const KX_ManufactureData g_aaxManufactureData[KX_ManufactureMenu::kNumCells];
