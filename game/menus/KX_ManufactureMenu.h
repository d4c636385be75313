// The digipad's manufacture tab: twelve item cells that turn salvage into ammunition, grenades and
// health packs. The inventory owns the costs, batch sizes, maxima and what is unlocked; the tab shows
// them, and its manufacture queue takes the orders.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_2.h"
#include "engine/menu/Tavik_MenuAction.h"
#include "game/menus/KX_MenuTab.h"

class KX_Digipad_Element;
class KX_MenuElement_InnerFrame;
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
    static constexpr uint32_t kColumns = 4;
    // The first controller's Z button; each further controller's is 16 on.
    static constexpr uint32_t kManufactureAllKey = 452;

    KX_ManufactureMenu();
    ~KX_ManufactureMenu() override;

    bool OnActivate() override;
    bool OnDeactivate() override;
    bool Update() override;
    bool Render() override;
    bool DoItemAction(uint32_t item) override;
    bool HandleControllerInput(int32_t device) override;
    // The console's "all" shortcut: the device's Z button newly pressed.
    static bool Platform_ShouldManufactureAll(int32_t device);

    // Cell i's centre on its 4 x 3 grid.
    static Tavik_Vector_2 GetCellCentre(uint32_t cell);
    // The record of the first highlighted cell, or null.
    const KX_ManufactureData* GetHighlightedRecord() const;

    // The batches an order asks for: 1, or for the "all" shortcut as many whole batches as fit.
    static uint32_t GetBatchesToOrder(const KX_Player_Dazidi* inventory, int32_t item, bool all);
    // The cell's count text in batches: held (clamped to the maximum) and the maximum.
    static void GetCountInBatches(const KX_Player_Dazidi* inventory, int32_t item, uint32_t& held, uint32_t& maximum);
    // The second column's text: the rifle and sniper ammunition name their upgraded rounds once owned.
    static int32_t GetExtraString(const KX_ManufactureData& record, const KX_Player_Dazidi* inventory);
    // Places an order for the record's item; the menu sound says whether it was taken. True when taken.
    static bool PlaceOrder(KX_Player_Dazidi* inventory, int32_t item, uint32_t batches);

    // Made on the first activation, deleted on deactivation.
    KX_MenuElement_InnerFrame* m_pxInnerFrame = nullptr;
    KX_Digipad_Element* m_apxCells[kNumCells] = {};
    // Cell i runs action i (its index as the item).
    Tavik_MenuAction m_axCellActions[kNumCells]{};
};

extern const KX_ManufactureData g_aaxManufactureData[KX_ManufactureMenu::kNumCells];
