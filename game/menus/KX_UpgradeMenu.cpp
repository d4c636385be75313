/*
 * Offers the player upgrades from a fixed table, four cells at a time, and places a manufacture
 * order for the highlighted one. UpdateItemData is the hub: it filters the table against the local
 * inventory, clamps the page and hands one record, or null, to each cell element. It runs on
 * activation, on each update, after a page change and after an order, so the cells follow the
 * inventory. Render and DoItemAction then find the current record by asking the cell elements
 * which is highlighted, so no separate selection is stored here.
 */
#include "game/menus/KX_UpgradeMenu.h"

#include <initializer_list>
#include <new>

#include "engine/render/Tavik_Render.h"
#include "engine/text/Tavik_Font_System.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/menus/KX_Digipad_Element.h"
#include "game/menus/KX_Digipad_Menu.h"
#include "game/menus/KX_ManufactureMenu.h"
#include "game/menus/KX_MenuElement_Arrow.h"
#include "game/menus/KX_MenuElement_InnerFrame.h"
#include "game/menus/KX_Menus.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_Player_Dazidi.h"

// Table order is the order in which offers fill the pages. UpdateItemData keeps pointers into this
// table, and its offer array has kNumRecords places, so even with every record on offer it can't
// overflow. A new record needs kNumRecords raised with it; a count larger than the list would
// leave zeroed records that are still tested as item 0.
const KX_UpgradeData g_axUpgradeData[KX_UpgradeMenu::kNumRecords] = {
    {13, 0x43458AB6u, 564, 540, 3}, {14, 0x43458AB6u, 565, 541, 4}, {15, 0x025169E7u, 566, 542, 2},
    {16, 0x025169E7u, 567, 543, 3}, {17, 0xCC7677CAu, 568, 544, 2}, {18, 0xCC7677CAu, 569, 545, 3},
    {19, 0xEE09B6B5u, 570, 591, 2}, {20, 0xEE09B6B5u, 571, 592, 3}, {21, 0x1993BA4Eu, 572, 546, 1},
    {22, 0x1993BA4Eu, 573, 547, 2}, {23, 0x508D508Du, 574, 548, 1}, {24, 0x508D508Du, 575, 549, 2},
    {25, 0xC1392EA7u, 576, 550, 1}, {26, 0x1DBF5B93u, 577, 551, 1}, {27, 0x1DBF5B93u, 578, 552, 2},
    {28, 0x101A576Au, 579, 553, 2}, {29, 0x320D6C0Du, 580, 554, 1}, {30, 0x320D6C0Du, 581, 555, 2},
    {31, 0xD6DAB9E1u, 582, 556, 1}, {32, 0xD6DAB9E1u, 583, 557, 2}, {33, 0x7258B594u, 584, 558, 1},
    {34, 0x7258B594u, 585, 559, 2}, {35, 0x532B18D4u, 586, 560, 2}, {39, 0x213D4D4Bu, 874, 875, 1},
};

namespace {
KX_Player_Dazidi* LocalInventory() { return KX_Digipad_Menu::GetLocalInventory(); }

constexpr int32_t kNoOffersString = 596;
constexpr int32_t kLevelString = 925;
constexpr int32_t kOwnedLevelString = 924;
constexpr int32_t kCostString = 531;
constexpr int32_t kChooseString = 914;
constexpr int32_t kNotAvailableString = 961;
constexpr Tavik_Vector_2 kInnerFramePosition{0.1f, 0.5f};
constexpr Tavik_Vector_2 kInnerFrameExtent{0.8f, 0.31f};
constexpr Tavik_Vector_2 kLeftArrowPosition{0.2f, 0.35f};
constexpr Tavik_Vector_2 kRightArrowPosition{0.8f, 0.35f};
constexpr Tavik_Vector_2 kNoOffersPosition{0.5f, 0.3f};
constexpr uint32_t kNoOffersFormat = 0x4085;
constexpr uint32_t kLineFormat = 0x4083;
constexpr uint32_t kFooterFormat = 3;
constexpr uint32_t kTextColour = 0xCCCCCCu;
constexpr float kOwnedLevelX = 0.5f;
}  // namespace

// The cells and arrows live as long as the menu, unlike the inner frame, which OnActivate makes.
// Allocation is non-throwing, so an element pointer may stay null and its users test for that. A
// missing title string becomes an empty one.
KX_UpgradeMenu::KX_UpgradeMenu() : KX_MenuTab(KX_MENUPAGE_UPGRADE, KX_MENUPAGE_DIGIPAD) {
    const char16_t* const title = Tavik_LocalisedText::GetString(kTabTitleString);
    m_pwszTabTitle = title != nullptr ? title : u"";
    m_xNextPageAction.m_uType = TAVIK_MENUACTION_ITEM_ACTION;
    m_xNextPageAction.m_uParameter = ITEM_NEXT_PAGE;
    m_xPreviousPageAction.m_uType = TAVIK_MENUACTION_ITEM_ACTION;
    m_xPreviousPageAction.m_uParameter = ITEM_PREVIOUS_PAGE;
    m_pxLeftArrow = new (std::nothrow) KX_MenuElement_Arrow(this, kLeftArrowPosition, true);
    m_pxRightArrow = new (std::nothrow) KX_MenuElement_Arrow(this, kRightArrowPosition, false);
    if (m_pxLeftArrow != nullptr) {
        m_pxLeftArrow->SetClickAction(&m_xPreviousPageAction);
    }
    if (m_pxRightArrow != nullptr) {
        m_pxRightArrow->SetClickAction(&m_xNextPageAction);
    }
    // A cell's action carries its index, 0 to 3. DoItemAction tells cells from paging by value, so
    // kCellsPerPage must stay below ITEM_NEXT_PAGE (1000).
    for (uint32_t cell = 0; cell < kCellsPerPage; ++cell) {
        m_axCellActions[cell].m_uType = TAVIK_MENUACTION_ITEM_ACTION;
        m_axCellActions[cell].m_uParameter = cell;
        m_apxCellElements[cell] = new (std::nothrow) KX_Digipad_Element(this);
        if (m_apxCellElements[cell] != nullptr) {
            m_apxCellElements[cell]->SetClickAction(&m_axCellActions[cell]);
        }
    }
}

// The menu owns its elements. The inner frame is deleted here too, for a menu destroyed while
// still active; after a normal deactivation the pointer is already null and the delete does
// nothing.
KX_UpgradeMenu::~KX_UpgradeMenu() {
    for (KX_Digipad_Element*& cell : m_apxCellElements) {
        delete cell;
        cell = nullptr;
    }
    delete m_pxInnerFrame;
    m_pxInnerFrame = nullptr;
    delete m_pxLeftArrow;
    m_pxLeftArrow = nullptr;
    delete m_pxRightArrow;
    m_pxRightArrow = nullptr;
}

// Returns null both when no cell is highlighted and when the highlighted cell is empty, since an
// empty cell's record is null. Callers treat the two alike.
const KX_UpgradeData* KX_UpgradeMenu::GetHighlightedRecord() const {
    for (const KX_Digipad_Element* cell : m_apxCellElements) {
        if (cell != nullptr && cell->IsHighlighted()) {
            return cell->m_pxUpgradeData;
        }
    }
    return nullptr;
}

// Each visit starts at the first page with the new-upgrade mark cleared. The cells are filled
// before the base class activates, so it doesn't start with the records of the last visit.
bool KX_UpgradeMenu::OnActivate() {
    if (m_pxInnerFrame == nullptr) {
        m_pxInnerFrame = new (std::nothrow) KX_MenuElement_InnerFrame(this);
    }
    if (m_pxInnerFrame != nullptr) {
        m_pxInnerFrame->SetPositionAndExtent(kInnerFramePosition, kInnerFrameExtent);
    }
    m_uPage = 0;
    KX_Digipad_Menu::SetNewUpgrade(false);
    UpdateItemData(LocalInventory());
    return KX_MenuTab::OnActivate();
}

bool KX_UpgradeMenu::OnDeactivate() {
    delete m_pxInnerFrame;
    m_pxInnerFrame = nullptr;
    return KX_MenuTab::OnDeactivate();
}

// The offers are refreshed first, so the base update works on current cells. Menu sounds are off
// just for the base call and are then set to true, not to their earlier value; a return added in
// between would leave them off.
bool KX_UpgradeMenu::Update() {
    UpdateItemData(LocalInventory());
    KX_Menus::s_bMenuSoundsEnabled = false;
    const bool result = KX_MenuTab::Update();
    KX_Menus::s_bMenuSoundsEnabled = true;
    return result;
}

// Calls Tavik_MenuLayer::Render directly instead of KX_MenuTab's version. The text is printed
// after the elements.
bool KX_UpgradeMenu::Render() {
    const float alpha = m_fAlpha;
    const float scale = KX_Menus::s_fFontScale;
    const uint32_t colour = KX_Digipad_Menu::FadedColour(kTextColour, alpha);
    Tavik_Font_System::SetFont(KX_Menus::GetFontHandle(KX_FONT_MAIN));
    const bool result = Tavik_MenuLayer::Render();
    Tavik_Render::Platform_FlushDisplay();

    const KX_UpgradeData* const record = GetHighlightedRecord();
    if (m_uNumOffers == 0) {
        const Tavik_Bounding_Rectangle box{0.1f, 0.3f, 0.9f, 0.5f};
        Tavik_Font_System::PrintLongString(Tavik_LocalisedText::GetString(kNoOffersString), &box, kNoOffersPosition.x,
                                           kNoOffersPosition.y, 1.0f, scale, colour, kNoOffersFormat);
    }
    const KX_Player_Dazidi* const inventory = LocalInventory();
    KX_Digipad_Menu::RenderSalvageLine(inventory, alpha);

    const uint32_t item = record != nullptr ? static_cast<uint32_t>(record->m_eItem) : 0;
    // True only with a record and an inventory, so the block below may use both the record and its
    // item; the 0 standing in for a missing record is never looked up.
    const bool available = record != nullptr && inventory != nullptr && inventory->IsAvailableForManufacture(item);
    if (available && m_pxInnerFrame != nullptr) {
        const Tavik_Vector_2 centre = *m_pxInnerFrame->GetCentrePos();
        const Tavik_Vector_2 extent = m_pxInnerFrame->GetExtent();
        // The frame's rectangle drawn in by 0.02 on each side: an extent of 0.8 by 0.31 leaves
        // 0.76 by 0.27 for the text.
        const Tavik_Bounding_Rectangle area{centre.x - 0.5f * extent.x + 0.02f, centre.y - 0.5f * extent.y + 0.02f,
                                            centre.x + 0.5f * extent.x - 0.02f, centre.y + 0.5f * extent.y - 0.02f};
        Tavik_Vector_2 pen{area.m_fLeft + 0.01f, area.m_fTop};
        // Prints at the given point and returns the text's height, measured with the same area,
        // scale and format, so a caller can move the pen below it.
        auto print = [&](const char16_t* text, const Tavik_Vector_2& at) {
            Tavik_Font_System::PrintLongString(text, &area, at.x, at.y, 1.0f, scale, colour, kLineFormat);
            return Tavik_Font_System::GetHeightOfText(text, &area, 1.0f, scale, kLineFormat);
        };

        KX_DigipadLine level;
        level.Append(Tavik_LocalisedText::GetString(kLevelString)).Append(u" ").AppendNumber(
            static_cast<int32_t>(record->m_uLevel));
        KX_Digipad_Menu::RenderBullet(pen, alpha);
        print(level.Get(), pen);
        // Level 0 means none is owned, and the second column is then left out. Otherwise it shares
        // the pen's height and doesn't move the pen.
        const uint32_t owned = KX_Player_Dazidi::GetCurrentLevelForUpgrade(item);
        if (owned != 0) {
            const Tavik_Vector_2 column{kOwnedLevelX, pen.y};
            KX_DigipadLine ownedLine;
            ownedLine.Append(Tavik_LocalisedText::GetString(kOwnedLevelString)).Append(u" ").AppendNumber(
                static_cast<int32_t>(owned));
            KX_Digipad_Menu::RenderBullet(column, alpha);
            print(ownedLine.Get(), column);
        }
        pen.y += Tavik_Font_System::GetHeightOfText(Tavik_LocalisedText::GetString(record->m_iNameString), &area, 1.0f,
                                                    scale, kLineFormat);
        KX_DigipadLine cost;
        cost.Append(Tavik_LocalisedText::GetString(kCostString)).Append(u" ").AppendNumber(
            static_cast<int32_t>(KX_Player_Dazidi::GetSalvageRequiredForManufacture(item)));
        KX_Digipad_Menu::RenderBullet(pen, alpha);
        // The cost is printed at the old pen position before the pen moves down by its height plus
        // a gap of 0.01, where the description starts.
        pen.y += print(cost.Get(), pen) + 0.01f;
        print(Tavik_LocalisedText::GetString(record->m_iDescriptionString), pen);
    }
    // Drawn in every case: with no offers or no highlighted record the not-available prompt
    // appears.
    RenderFooterText(Tavik_LocalisedText::GetString(available ? kChooseString : kNotAvailableString), alpha,
                     dbg_xDigimapFooterLeftPos, kFooterFormat, true);
    return result;
}

// The layout depends on how many cells are filled: one is centred, two stand side by side, three
// put the last one centred below, four form a square. With three filled, cell 2 is at (0.5,
// 0.425); with four it moves to (0.375, 0.425).
Tavik_Vector_2 KX_UpgradeMenu::GetCellPosition(uint32_t filled, uint32_t cell) {
    static const Tavik_Vector_2 kPlaces[4][4] = {
        {{0.5f, 0.35f}, {}, {}, {}},
        {{0.375f, 0.35f}, {0.625f, 0.35f}, {}, {}},
        {{0.375f, 0.275f}, {0.625f, 0.275f}, {0.5f, 0.425f}, {}},
        {{0.375f, 0.275f}, {0.625f, 0.275f}, {0.375f, 0.425f}, {0.625f, 0.425f}},
    };
    // Guards the table lookup: filled 0 would wrap the row index, and cells past the filled ones
    // have no place.
    if (filled == 0 || filled > kCellsPerPage || cell >= filled) {
        return {};
    }
    return kPlaces[filled - 1][cell];
}

// An offer must be available for manufacture and have none in the inventory. Without an inventory
// the list is empty and all cells become null.
void KX_UpgradeMenu::UpdateItemData(const KX_Player_Dazidi* inventory) {
    m_uNumOffers = 0;
    for (const KX_UpgradeData& record : g_axUpgradeData) {
        const uint32_t item = static_cast<uint32_t>(record.m_eItem);
        if (inventory != nullptr && inventory->IsAvailableForManufacture(item) &&
            inventory->GetNumInInventory(item) == 0) {
            m_apxOffers[m_uNumOffers++] = &record;
        }
    }
    const uint32_t pages = GetNumPages();
    // The list can shrink while a later page is showing. Going from nine offers to eight leaves
    // two pages, so page 2 becomes page 1 rather than showing four empty cells.
    m_uPage = pages == 0 ? 0 : (m_uPage < pages ? m_uPage : pages - 1);
    m_bArrowsShown = pages > 1;
    for (KX_MenuElement_Arrow* arrow : {m_pxLeftArrow, m_pxRightArrow}) {
        if (arrow != nullptr) {
            arrow->SetHidden(!m_bArrowsShown);
            arrow->CalculateExtent();
        }
    }
    m_uNumFilled = 0;
    for (uint32_t cell = 0; cell < kCellsPerPage; ++cell) {
        // With nine offers, page 2 starts at offer 8: cell 0 gets it and cells 1 to 3 get null.
        // Offers are packed, so filled cells always come first, as GetCellPosition expects.
        const uint32_t offer = m_uPage * kCellsPerPage + cell;
        m_apxCells[cell] = offer < m_uNumOffers ? m_apxOffers[offer] : nullptr;
        m_uNumFilled += m_apxCells[cell] != nullptr ? 1 : 0;
    }
    // A separate loop, because each position depends on the final m_uNumFilled.
    for (uint32_t cell = 0; cell < kCellsPerPage; ++cell) {
        if (m_apxCellElements[cell] != nullptr) {
            m_apxCellElements[cell]->SetUpgradeData(m_apxCells[cell]);
            m_apxCellElements[cell]->SetCentrePos(GetCellPosition(m_uNumFilled, cell));
        }
    }
}

// Paging wraps: with three pages, next from page 2 gives 0 and previous from page 0 gives 2. The
// cells are refilled at once, without waiting for the next Update.
bool KX_UpgradeMenu::DoItemAction(uint32_t item) {
    const uint32_t pages = GetNumPages();
    if (item == ITEM_NEXT_PAGE) {
        m_uPage = NextPage(m_uPage, pages);
        UpdateItemData(LocalInventory());
        return true;
    }
    if (item == ITEM_PREVIOUS_PAGE) {
        m_uPage = PreviousPage(m_uPage, pages);
        UpdateItemData(LocalInventory());
        return true;
    }
    // Whatever is neither paging nor a cell index belongs to the base class.
    if (item >= kCellsPerPage) {
        return KX_MenuTab::DoItemAction(item);
    }
    // The order concerns the highlighted cell; the inventory's own test decides whether it is taken.
    const KX_UpgradeData* const record = GetHighlightedRecord();
    if (record == nullptr) {
        return false;
    }
    KX_Player_Dazidi* const inventory = LocalInventory();
    KX_ManufactureMenu::PlaceOrder(inventory, record->m_eItem, 1);
    // If the order has put the item in the inventory, it drops out of the offers here. The true
    // below means the action was handled, not that the order was accepted.
    UpdateItemData(inventory);
    return true;
}
