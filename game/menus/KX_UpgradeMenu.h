// The digipad's upgrade tab: the upgrades unlocked and not yet owned, four to a screen page, each bought
// with salvage as one manufacture order for the upgrade item; the highlighted one is described below the
// cells with its level, the level owned and its cost.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_2.h"
#include "engine/menu/Tavik_MenuAction.h"
#include "game/menus/KX_MenuTab.h"

class KX_Digipad_Element;
class KX_MenuElement_Arrow;
class KX_MenuElement_InnerFrame;
class KX_Player_Dazidi;

struct KX_UpgradeData {
    int32_t m_eItem;
    uint32_t m_uIconHash;
    int32_t m_iNameString;
    int32_t m_iDescriptionString;
    uint32_t m_uLevel;  // the level this upgrade brings
};

class KX_UpgradeMenu : public KX_MenuTab {
public:
    static constexpr uint32_t kNumRecords = 24;
    static constexpr uint32_t kCellsPerPage = 4;
    static constexpr int32_t kTabTitleString = 589;
    enum Item : uint32_t { ITEM_NEXT_PAGE = 1000, ITEM_PREVIOUS_PAGE = 1001 };

    KX_UpgradeMenu();
    ~KX_UpgradeMenu() override;

    bool OnActivate() override;
    bool OnDeactivate() override;
    bool Update() override;
    bool Render() override;
    bool DoItemAction(uint32_t item) override;
    // The record of the first highlighted cell, or null.
    const KX_UpgradeData* GetHighlightedRecord() const;

    // Rebuilds the offer list from the inventory (none: empty), clamps the page and fills the cells.
    void UpdateItemData(const KX_Player_Dazidi* inventory);
    uint32_t GetNumPages() const { return (m_uNumOffers + kCellsPerPage - 1) / kCellsPerPage; }
    // Paging that wraps at both ends (page 0 when there are no pages).
    static uint32_t NextPage(uint32_t page, uint32_t pages) { return pages == 0 || page + 1 >= pages ? 0 : page + 1; }
    static uint32_t PreviousPage(uint32_t page, uint32_t pages) {
        return pages == 0 ? 0 : (page == 0 || page >= pages ? pages - 1 : page - 1);
    }
    // Where filled cell `cell` of `filled` stands (screen fractions).
    static Tavik_Vector_2 GetCellPosition(uint32_t filled, uint32_t cell);

    const KX_UpgradeData* m_apxOffers[kNumRecords] = {};
    uint32_t m_uNumOffers = 0;
    uint32_t m_uPage = 0;
    // The records the four cells show this page (null: an empty cell).
    const KX_UpgradeData* m_apxCells[kCellsPerPage] = {};
    uint32_t m_uNumFilled = 0;
    bool m_bArrowsShown = false;

    // Made on the first activation, deleted on deactivation.
    KX_MenuElement_InnerFrame* m_pxInnerFrame = nullptr;
    KX_MenuElement_Arrow* m_pxLeftArrow = nullptr;
    KX_MenuElement_Arrow* m_pxRightArrow = nullptr;
    Tavik_MenuAction m_xNextPageAction{};
    Tavik_MenuAction m_xPreviousPageAction{};
    KX_Digipad_Element* m_apxCellElements[kCellsPerPage] = {};
    // Cell i runs action i.
    Tavik_MenuAction m_axCellActions[kCellsPerPage]{};
};

extern const KX_UpgradeData g_axUpgradeData[KX_UpgradeMenu::kNumRecords];
