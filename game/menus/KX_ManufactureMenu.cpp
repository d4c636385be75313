#include "game/menus/KX_ManufactureMenu.h"

#include "engine/text/Tavik_LocalisedText.h"
#include "game/menus/KX_Menus.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_Player_Dazidi.h"

namespace {
constexpr int32_t kUpgradedRifleRoundsString = 994;
constexpr int32_t kUpgradedSniperRoundsString = 995;
constexpr uint32_t kRifleRoundsUpgrade = 20;
constexpr uint32_t kSniperRoundsUpgrade = 16;
}  // namespace

const KX_ManufactureData g_aaxManufactureData[KX_ManufactureMenu::kNumCells] = {
    {0, 0xEE09B6B5u, 494, 505, 516, 519},  {1, 0x025169E7u, 495, 506, 516, 521}, {11, 0x532B18D4u, 504, 515, 518, 0},
    {-1, 0, 0, 0, 0, 0},                   {2, 0x1993BA4Eu, 496, 507, 516, 520}, {5, 0x508D508Du, 498, 508, 516, 523},
    {3, 0xC1392EA7u, 497, 509, 516, 522},  {4, 0x1DBF5B93u, 499, 510, 516, 524}, {6, 0x101A576Au, 500, 511, 517, 525},
    {7, 0x320D6C0Du, 501, 512, 517, 526},  {9, 0xD6DAB9E1u, 503, 513, 517, 527}, {8, 0x7258B594u, 502, 514, 517, 528},
};


KX_ManufactureMenu::KX_ManufactureMenu() : KX_MenuTab(KX_MENUPAGE_MANUFACTURE, KX_MENUPAGE_DIGIPAD) {
    const char16_t* const title = Tavik_LocalisedText::GetString(kTabTitleString);
    m_pwszTabTitle = title != nullptr ? title : u"";
}

KX_ManufactureMenu::~KX_ManufactureMenu() = default;

uint32_t KX_ManufactureMenu::GetBatchesToOrder(const KX_Player_Dazidi* inventory, int32_t item, bool all) {
    if (!all) {
        return 1;
    }
    if (inventory == nullptr || item < 0) {
        return 0;
    }
    const uint32_t batch = inventory->GetNumItemsInManfBatch(static_cast<uint32_t>(item));
    if (batch == 0) {
        return 0;
    }
    const uint32_t maximum = inventory->GetMaxInInventory(static_cast<uint32_t>(item)) / batch;
    const uint32_t held = inventory->GetNumInInventory(static_cast<uint32_t>(item)) / batch;
    // Counts may stand above the maximum (unclamped adds): such an item has no room, not a huge order.
    return held < maximum ? maximum - held : 0;
}

void KX_ManufactureMenu::GetCountInBatches(const KX_Player_Dazidi* inventory, int32_t item, uint32_t& held,
                                           uint32_t& maximum) {
    held = 0;
    maximum = 0;
    if (inventory == nullptr || item < 0) {
        return;
    }
    const uint32_t batch = inventory->GetNumItemsInManfBatch(static_cast<uint32_t>(item));
    if (batch == 0) {
        return;
    }
    const uint32_t most = inventory->GetMaxInInventory(static_cast<uint32_t>(item));
    const uint32_t count = inventory->GetNumInInventory(static_cast<uint32_t>(item));
    held = (count < most ? count : most) / batch;
    maximum = most / batch;
}

int32_t KX_ManufactureMenu::GetExtraString(const KX_ManufactureData& record, const KX_Player_Dazidi* inventory) {
    if (inventory != nullptr) {
        if (record.m_eItem == KX_Player_Dazidi::INV_DODEZA_AMMO && inventory->GetNumInInventory(kRifleRoundsUpgrade) > 0) {
            return kUpgradedRifleRoundsString;
        }
        if (record.m_eItem == KX_Player_Dazidi::INV_SNIPER_AMMO &&
            inventory->GetNumInInventory(kSniperRoundsUpgrade) > 0) {
            return kUpgradedSniperRoundsString;
        }
    }
    return record.m_iExtraString;
}

bool KX_ManufactureMenu::PlaceOrder(KX_Player_Dazidi* inventory, int32_t item, uint32_t batches) {
    const bool enabled = KX_Menus::s_bMenuSoundsEnabled;
    KX_Menus::s_bMenuSoundsEnabled = true;
    bool taken = false;
    if (inventory != nullptr && item >= 0 && inventory->CanManufactureItem(static_cast<uint32_t>(item))) {
        taken = inventory->AddManufactureItem(static_cast<uint32_t>(item), batches) != KX_Player_Dazidi::kNoEntry;
    }
    KX_Menus::PlayMenuSound(taken ? kSoundOrdered : kSoundRefused, KX_Menus::s_fMenuSoundVolume, 1.0f);
    KX_Menus::s_bMenuSoundsEnabled = enabled;
    return taken;
}

bool KX_ManufactureMenu::DoItemAction(uint32_t item) {
    if (item != kOrderAll && item >= kNumCells) {
        return KX_MenuTab::DoItemAction(item);
    }
    if (m_uHighlightedCell >= kNumCells) {
        return true;
    }
    const KX_ManufactureData& record = g_aaxManufactureData[m_uHighlightedCell];
    if (record.m_eItem < 0) {
        return true;
    }
    KX_ClientActor_Player* const player = KX_ClientActor_Player::GetPlayerByIndex(0);
    KX_Player_Dazidi* const inventory = player != nullptr ? player->GetInventory() : nullptr;
    PlaceOrder(inventory, record.m_eItem, GetBatchesToOrder(inventory, record.m_eItem, item == kOrderAll));
    return true;
}
