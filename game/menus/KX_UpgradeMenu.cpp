#include "game/menus/KX_UpgradeMenu.h"

#include "engine/text/Tavik_LocalisedText.h"
#include "game/menus/KX_ManufactureMenu.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_Player_Dazidi.h"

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
KX_Player_Dazidi* LocalInventory() {
    KX_ClientActor_Player* const player = KX_ClientActor_Player::GetPlayerByIndex(0);
    return player != nullptr ? player->GetInventory() : nullptr;
}
}  // namespace

KX_UpgradeMenu::KX_UpgradeMenu() : KX_MenuTab(KX_MENUPAGE_UPGRADE, KX_MENUPAGE_DIGIPAD) {
    const char16_t* const title = Tavik_LocalisedText::GetString(kTabTitleString);
    m_pwszTabTitle = title != nullptr ? title : u"";
}

KX_UpgradeMenu::~KX_UpgradeMenu() = default;

Tavik_Vector_2 KX_UpgradeMenu::GetCellPosition(uint32_t filled, uint32_t cell) {
    static const Tavik_Vector_2 kPlaces[4][4] = {
        {{0.5f, 0.35f}, {}, {}, {}},
        {{0.375f, 0.35f}, {0.625f, 0.35f}, {}, {}},
        {{0.375f, 0.275f}, {0.625f, 0.275f}, {0.5f, 0.425f}, {}},
        {{0.375f, 0.275f}, {0.625f, 0.275f}, {0.375f, 0.425f}, {0.625f, 0.425f}},
    };
    if (filled == 0 || filled > kCellsPerPage || cell >= filled) {
        return {};
    }
    return kPlaces[filled - 1][cell];
}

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
    m_uPage = pages == 0 ? 0 : (m_uPage < pages ? m_uPage : pages - 1);
    m_bArrowsShown = pages > 1;
    m_uNumFilled = 0;
    for (uint32_t cell = 0; cell < kCellsPerPage; ++cell) {
        const uint32_t offer = m_uPage * kCellsPerPage + cell;
        m_apxCells[cell] = offer < m_uNumOffers ? m_apxOffers[offer] : nullptr;
        m_uNumFilled += m_apxCells[cell] != nullptr ? 1 : 0;
    }
}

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
    if (item >= kCellsPerPage || m_apxCells[item] == nullptr) {
        return KX_MenuTab::DoItemAction(item);
    }
    // The inventory's own test decides: the page places the order without asking first.
    KX_Player_Dazidi* const inventory = LocalInventory();
    KX_ManufactureMenu::PlaceOrder(inventory, m_apxCells[item]->m_eItem, 1);
    UpdateItemData(inventory);
    return true;
}
