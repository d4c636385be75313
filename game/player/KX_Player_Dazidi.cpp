#include "game/player/KX_Player_Dazidi.h"


const KX_Player_Dazidi::MediPakValues KX_Player_Dazidi::s_axMediPakValues[5] = {
    {0.0f, 0.0f}, {25.0f, 30.0f}, {40.0f, 40.0f}, {40.0f, 40.0f}, {40.0f, 40.0f}};

namespace {

constexpr uint32_t kNumConsumables = KX_Player_Dazidi::INV_FIRST_UPGRADE;

// The consumables' maxima by capacity column: levels 0-1 (and anything above 4), level 2, levels 3-4.
// Items 0 and 1 are counted in clips and multiplied by the rifle's clip of that mode.
constexpr uint32_t kMaxByCapacity[kNumConsumables][3] = {
    {6, 6, 8},       // rifle clips
    {2, 3, 4},       // sniper clips
    {24, 36, 48},    // shotgun shells
    {99, 198, 198},  // beam-rifle charge
    {1, 2, 4},       // Vizaz rounds
    {6, 12, 18},     // grenade-launcher rounds
    {4, 6, 8},       // frag grenades
    {3, 4, 6},       // scrambler grenades
    {2, 3, 4},       // incendiary grenades
    {2, 3, 4},       // sticky grenades
    {6, 8, 10},      // micro mines
    {3, 3, 3},       // health packs
};

uint32_t CapacityColumn(uint32_t level) {
    switch (level) {
        case 2: return 1;
        case 3:
        case 4: return 2;
        default: return 0;
    }
}

}  // namespace

KX_Player_Dazidi::KX_Player_Dazidi(uint32_t ownerGuid, uint32_t salvage) : m_uOwnerGuid(ownerGuid), m_uSalvage(salvage) {
    m_auUpgradeLevels[FEATURE_MEDIPAK] = 1;
}

void KX_Player_Dazidi::Update() {}

void KX_Player_Dazidi::Reset(uint32_t salvage) {
    m_uSalvage = salvage;
    for (uint32_t item = 0; item < kNumConsumables; ++item) {
        m_auItemCounts[item] = 0;
    }
    if (m_auUpgradeLevels[FEATURE_MEDIPAK] == 0) {
        m_auUpgradeLevels[FEATURE_MEDIPAK] = 1;
    }
}

void KX_Player_Dazidi::AddItemsToInventory(uint32_t item, uint32_t count, bool clamp) {
    if (item >= INV_NUM_ITEMS) {
        return;
    }
    const uint64_t sum = static_cast<uint64_t>(m_auItemCounts[item]) + count;
    uint32_t result = sum > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(sum);
    if (clamp) {
        const uint32_t maximum = GetMaxInInventory(item);
        result = result > maximum ? maximum : result;
    }
    m_auItemCounts[item] = result;
}

void KX_Player_Dazidi::DeductItemsFromInventory(uint32_t item, uint32_t count) {
    if (item >= INV_NUM_ITEMS) {
        return;
    }
    m_auItemCounts[item] = m_auItemCounts[item] > count ? m_auItemCounts[item] - count : 0;
}

void KX_Player_Dazidi::SetNumInInventory(uint32_t item, uint32_t count, bool clamp) {
    if (item >= INV_NUM_ITEMS) {
        return;
    }
    m_auItemCounts[item] = 0;
    AddItemsToInventory(item, count, clamp);
}

uint32_t KX_Player_Dazidi::GetNumInInventory(uint32_t item) const {
    return item < INV_NUM_ITEMS ? m_auItemCounts[item] : 0;
}

uint32_t KX_Player_Dazidi::GetMaxInInventory(uint32_t item) const {
    if (item >= INV_NUM_ITEMS) {
        return 0;
    }
    if (item >= kNumConsumables) {
        return 1;
    }
    const uint32_t maximum = kMaxByCapacity[item][CapacityColumn(m_auUpgradeLevels[FEATURE_CAPACITY])];
    return item <= INV_SNIPER_AMMO ? maximum * GetNumItemsInManfBatch(item) : maximum;
}

uint32_t KX_Player_Dazidi::GetNumItemsInManfBatch(uint32_t item) const {
    switch (item) {
        case INV_DODEZA_AMMO: return m_uDodezaClipSize;
        case INV_SNIPER_AMMO: return m_uSniperClipSize;
        case INV_SHOTGUN_AMMO: return kShotgunClipSize;
        case INV_BEAM_RIFLE_AMMO: return kBeamRifleClipSize;
        case INV_GRENADE_LAUNCHER_AMMO: return kGrenadeLauncherClipSize;
        default: return 1;
    }
}

void KX_Player_Dazidi::AddSalvage(uint32_t amount, bool /*bonus*/, const char16_t* /*source*/) {
    // The HUD's salvage line comes with the HUD; the points are what the inventory keeps.
    const uint64_t sum = static_cast<uint64_t>(m_uSalvage) + amount;
    m_uSalvage = sum > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(sum);
}

uint32_t KX_Player_Dazidi::GetUpgradeLevel(uint32_t feature) const {
    return feature < NUM_FEATURES ? m_auUpgradeLevels[feature] : 0;
}

void KX_Player_Dazidi::SetUpgradeLevel(uint32_t feature, uint32_t level) {
    if (feature < NUM_FEATURES) {
        m_auUpgradeLevels[feature] = level;
    }
}

void KX_Player_Dazidi::GetMedipakHealthBonuses(float& immediate, float& regeneration) const {
    const uint32_t level = m_auUpgradeLevels[FEATURE_MEDIPAK];
    const MediPakValues& values = s_axMediPakValues[level < 5 ? level : 4];
    immediate = values.m_fImmediate;
    regeneration = values.m_fRegeneration;
}

bool KX_Player_Dazidi::IsAvailableForManufacture(uint32_t item) const {
    return item < INV_NUM_ITEMS && GetUpgradeLevel(FEATURE_CAPACITY) != 0 && m_abAvailableForManufacture[item];
}

void KX_Player_Dazidi::SetAvailableForManufacture(uint32_t item, bool available) {
    if (item < INV_NUM_ITEMS) {
        m_abAvailableForManufacture[item] = available;
    }
}

int32_t KX_Player_Dazidi::GetInvItemFromEntityClass(uint32_t entityType) {
    switch (entityType) {
        case 0x8002:
            return INV_FRAG_GRENADE;
        case 0x801E:
            return INV_SCRAMBLER_GRENADE;
        case 0x802E:
            return INV_INCENDIARY_GRENADE;
        case 0x802F:
            return INV_STICKY_GRENADE;
        case 0x8014:
            return INV_MICRO_MINE;
        default:
            return -1;
    }
}

uint32_t KX_Player_Dazidi::GetNumGrenadesInInventory(uint32_t entityType) const {
    const int32_t item = GetInvItemFromEntityClass(entityType);
    return item >= 0 ? GetNumInInventory(static_cast<uint32_t>(item)) : 0;
}
