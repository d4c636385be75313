/*
 * Keeps one player's stock of 40 items, the salvage that pays for more and the queue that makes
 * them. AddManufactureItem takes salvage and appends an entry; Update counts the current entry
 * down and delivers its items. Deliveries, pickups and loadouts run ProcessEvent_OnAddToInventory,
 * which unlocks the item, fills an upgrade's parents and raises its level, and then StoreCount
 * writes the count. The limits on counts follow from upgrade levels held by the base class, so
 * Reset sets the starting levels before it fills anything. Saving and loading walk one fixed block
 * order, with older layouts told apart by a version word.
 */
#include "game/player/KX_Player_Dazidi.h"

#include <cmath>
#include <cstdio>
#include <cwchar>
#include <new>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entity/Tavik_ResizingMempool.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_Network.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/actors/KX_Actor_Attachment_System.h"
#include "game/core/KX_CheatSystem.h"
#include "game/core/KX_GameRules.h"
#include "game/core/KX_MP_Scoring.h"
#include "game/core/KX_PlayerInfo.h"
#include "game/core/KX_Settings.h"
#include "game/hud/KX_HUD.h"
#include "game/menus/KX_Digipad_Menu.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/weapons/KX_Weapon_Dodeza.h"

// Indexed by the health-pack level; GetMedipakHealthBonuses uses the last row for levels above 4.
// Row 0 gives nothing, and ForceStartingLevels keeps a player off it by raising level 0 to 1.
const KX_Player_Dazidi::MediPakValues KX_Player_Dazidi::s_axMediPakValues[5] = {
    {0.0f, 0.0f}, {25.0f, 30.0f}, {40.0f, 40.0f}, {40.0f, 40.0f}, {40.0f, 40.0f}};

// Items 12 to 39: object type, feature, level, parent.
const KX_Player_Dazidi::InventoryUpgradeData KX_Player_Dazidi::s_axOnCreateData[INV_NUM_ITEMS - INV_FIRST_UPGRADE] = {
    {0, 0, 2, 38},   // 12 radar 2
    {0, 0, 3, 12},   // 13 radar 3
    {0, 0, 4, 13},   // 14 radar 4
    {1, 0, 2, -1},   // 15 sniper 2
    {1, 0, 3, 15},   // 16 sniper 3
    {2, 0, 2, 36},   // 17 capacity 2
    {2, 0, 3, 17},   // 18 capacity 3
    {1, 1, 2, 37},   // 19 rifle 2
    {1, 1, 3, 19},   // 20 rifle 3
    {4, 0, 1, 2},    // 21 underslung shotgun 1
    {4, 0, 2, 21},   // 22 underslung shotgun 2
    {5, 0, 1, 5},    // 23 underslung grenade launcher 1
    {5, 0, 2, 23},   // 24 underslung grenade launcher 2
    {-1, 0, 1, 3},   // 25 beam rifle
    {6, 0, 1, 4},    // 26 Vizaz launcher 1
    {6, 0, 2, 26},   // 27 Vizaz launcher 2
    {7, 0, 2, 6},    // 28 frag 2
    {8, 0, 1, 7},    // 29 scrambler 1
    {8, 0, 2, 29},   // 30 scrambler 2
    {9, 0, 1, 9},    // 31 sticky 1
    {9, 0, 2, 31},   // 32 sticky 2
    {10, 0, 1, 8},   // 33 incendiary 1
    {10, 0, 2, 33},  // 34 incendiary 2
    {2, 1, 2, 11},   // 35 health packs 2
    {2, 0, 1, -1},   // 36 the backpack chip
    {1, 1, 1, -1},   // 37 the rifle chip
    {0, 0, 1, -1},   // 38 the zoru chip
    {2, 2, 1, 10},   // 39 remote mine detonation
};

// Indexed by item, and charged per batch: for item 0 the 200 buys a whole clip, not one round.
// Items 10, 12 and 36 to 39 cost 0. GetSalvageRequiredForManufacture still applies the rules'
// modifier to these figures.
const uint32_t KX_Player_Dazidi::s_auSalvageRequiredForItem[INV_NUM_ITEMS] = {
    200,  500,  400,  1000, 800,  500,  300,  300,  400,  400,  0,    400,  0,    2000,
    2000, 2000, 2000, 2000, 2000, 3000, 3000, 2000, 3000, 2000, 3000, 3000, 2000, 3000,
    2000, 1000, 2000, 1000, 2000, 1000, 2000, 2000, 0,    0,    0,    0};

// One counter serves all inventories, so the ids AddManufactureItem hands out keep rising across
// owners. Entries loaded from a save keep the id stored with them and do not move the counter.
uint32_t KX_Player_Dazidi::s_uNextItemID = 0;

namespace {

// Items 0 to 11 are consumables with real counts. Items 12 to 39 are upgrades, which have a record
// in s_axOnCreateData at index item - 12 and a maximum of 1.
constexpr uint32_t kNumConsumables = KX_Player_Dazidi::INV_FIRST_UPGRADE;
constexpr uint32_t kListLength = KX_Player_Dazidi::INV_NUM_ITEMS;
constexpr int32_t kFragGrenadeObject = 7;
constexpr int32_t kAbilityFreeHealthPacks = 4;
constexpr int32_t kAbilityFullLoadout = 1;
constexpr uint32_t kHudLineLength = 256;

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

// Turns a capacity level into a column of kMaxByCapacity. Level 3 gives column 2, so the frag
// grenade row {4, 6, 8} yields 8.
uint32_t CapacityColumn(uint32_t level) {
    switch (level) {
        case 2: return 1;
        case 3:
        case 4: return 2;
        default: return 0;
    }
}

// The block's head: everything before the queued entries.
struct SaveHead {
    uint32_t m_uSalvage = 0;
    uint32_t m_uReserved = 0;
    float m_fReserved = 0.0f;
    uint32_t m_uNumEntries = 0;

    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_uSalvage, m_uReserved, m_fReserved, m_uNumEntries);
    }
};

// One queued entry; the two words between the time and the batches are written as 0 and not read.
struct SaveEntry {
    uint32_t m_uItem = 0;
    uint32_t m_uID = 0;
    float m_fTimeLeft = 0.0f;
    uint32_t m_uUnused0 = 0;
    uint32_t m_uUnused1 = 0;
    uint32_t m_uBatches = 0;

    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_uItem, m_uID, m_fTimeLeft, m_uUnused0, m_uUnused1, m_uBatches);
    }
};

// Blocks before version 3 numbered the items from 5 upward one lower.
// An item that leaves 0..39 stays outside (it is never wrapped back to a small number).
uint32_t RenumberOldItem(uint32_t item, uint32_t version) {
    // In a version 2 block item 5 becomes 6, and 39 becomes 40, which callers reject as out of
    // range. Adding 1 blindly would turn 0xFFFFFFFF into item 0, so anything from 40 up is
    // returned as 40 instead.
    if (version > 2 || item < 5) {
        return item;
    }
    return item < KX_Player_Dazidi::INV_NUM_ITEMS ? item + 1 : KX_Player_Dazidi::INV_NUM_ITEMS;
}

bool IsMultiplayerGame() { return KX_Settings::s_eGameType == 1; }

// An owner without player info counts as ability 0, which matches neither of the two abilities
// tested here.
int32_t OwnerSpecialAbility(uint32_t owner) {
    const KX_PlayerInfo* const info = KX_MP_Scoring::GetPlayerInfo(owner);
    return info != nullptr ? KX_GameRules::GetCharacterSpecialAbility(info->m_eCharacter) : 0;
}

// Reads a list of per-item words: its length, then min(length, 40) words handed to `take`, then the rest
// skipped. False when the length or the words run past the data.
template <class Take>
bool ReadItemList(Tavik_DataReader& reader, Take take) {
    uint32_t length = 0;
    reader >> length;
    // Dividing the bytes left avoids the overflow that length * 4 could have with a huge length.
    // Once this passes, the words read below are known to be present.
    if (reader.IsInError() || length > reader.BytesLeft() / 4) {
        reader.SetError();
        return false;
    }
    const uint32_t used = length < kListLength ? length : kListLength;
    for (uint32_t index = 0; index < used; ++index) {
        uint32_t word = 0;
        reader >> word;
        take(index, word);
    }
    // A longer list must still be passed over in full, or the next part of the block would be read
    // from the wrong place. A length of 42 hands over 40 words and skips 8 bytes.
    return reader.Skip((length - used) * 4);
}

}  // namespace

// One pool, made on first use, holds the queue entries of all inventories. Entries are built in it
// with placement new, so whoever releases one must run its destructor first, as ReleaseQueue does.
Tavik_ResizingMempool& KX_Player_Dazidi::ItemPool() {
    static Tavik_ResizingMempool s_xItemPool(16, sizeof(ManufactureQueueEntry));
    return s_xItemPool;
}

KX_Player_Dazidi::KX_Player_Dazidi(uint32_t ownerGuid, uint32_t salvage)
    : KX_Upgradeable_Object(UPGRADEABLE_DAZIDI, ownerGuid, NUM_FEATURES), m_uOwnerGuid(ownerGuid), m_uSalvage(salvage) {
    ForceStartingLevels();
    ResetAvailability();
}

KX_Player_Dazidi::~KX_Player_Dazidi() { ReleaseQueue(); }

// Raises a level only when it is still 0, so calling it again does not take back an upgrade. It
// must follow ResetUpgradeLevels in Reset, which would otherwise undo it.
void KX_Player_Dazidi::ForceStartingLevels() {
    // Health packs always heal, and frag grenades start at level 1.
    if (KX_Upgradeable_Object::GetUpgradeLevel(FEATURE_MEDIPAK) == 0) {
        KX_Upgradeable_Object::SetUpgradeLevel(UPGRADEABLE_DAZIDI, 1, FEATURE_MEDIPAK, m_uOwnerGuid);
    }
    if (GetUpgradeLevelFromStaticData(kFragGrenadeObject, 0, m_uOwnerGuid) < 1) {
        KX_Upgradeable_Object::SetUpgradeLevel(kFragGrenadeObject, 1, 0, m_uOwnerGuid);
    }
}

// Only micro mines can be made from the start. Other items are unlocked when they enter the
// inventory, through SetAvailableForManufacture, or by the list in a save block.
void KX_Player_Dazidi::ResetAvailability() {
    for (bool& available : m_abAvailableForManufacture) {
        available = false;
    }
    m_abAvailableForManufacture[INV_MICRO_MINE] = true;
}

void KX_Player_Dazidi::ReleaseQueue() {
    ManufactureQueueEntry* entry = m_pxHead;
    while (entry != nullptr) {
        // The link is read before the entry goes back to the pool, since its memory may not be
        // touched afterwards.
        ManufactureQueueEntry* const next = entry->m_pxNext;
        entry->~ManufactureQueueEntry();
        ItemPool().Release(entry);
        entry = next;
    }
    m_pxHead = nullptr;
    m_pxCurrent = nullptr;
}

// The list runs from m_pxHead, while m_pxCurrent marks the entry being made. Finished entries stay
// linked in front of the current one until Update finds nothing current and releases the whole
// list.
void KX_Player_Dazidi::AppendEntry(ManufactureQueueEntry* entry) {
    if (m_pxHead == nullptr) {
        m_pxHead = entry;
        m_pxCurrent = entry;
        return;
    }
    ManufactureQueueEntry* tail = m_pxHead;
    while (tail->m_pxNext != nullptr) {
        tail = tail->m_pxNext;
    }
    tail->m_pxNext = entry;
    // The last entry may have finished while the list still waits to be released. The new entry
    // must then become the current one, or the next Update would throw it away with the finished
    // ones.
    if (m_pxCurrent == nullptr) {
        m_pxCurrent = entry;
    }
}

// The order matters. Levels are settled before the multiplayer loadout because its amounts are
// shares of maxima that depend on the capacity level, and availability is cleared before it
// because the loadout unlocks what it gives.
void KX_Player_Dazidi::Reset(uint32_t salvage) {
    m_uSalvage = salvage;
    m_uReserved = 0;
    m_fReserved = 0.0f;
    ResetUpgradeLevels();
    ForceStartingLevels();
    ReleaseQueue();
    for (uint32_t item = 0; item < kNumConsumables; ++item) {
        m_auItemCounts[item] = 0;
    }
    ResetAvailability();
    if (IsMultiplayerGame()) {
        if (const KX_PlayerInfo* const info = KX_MP_Scoring::GetPlayerInfo(m_uOwnerGuid)) {
            FillInventoryForMPCharacter(info->m_eCharacter, info->m_eUnderslungType);
        }
    }
}

// ---- Counts ---------------------------------------------------------------------------------------------

void KX_Player_Dazidi::StoreCount(uint32_t item, uint64_t value, bool clamp) {
    // The value is 64 bits wide so that a sum of two 32-bit counts reaches the clamp unwrapped.
    // Callers check the item first; there is no range check here.
    if (clamp) {
        const uint32_t maximum = GetMaxInInventory(item);
        value = value > maximum ? maximum : value;
    }
    // Without the clamp a count saturates rather than wrapping to a small one.
    m_auItemCounts[item] = value > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(value);
}

void KX_Player_Dazidi::SetNumInInventory(uint32_t item, uint32_t count, bool clamp) {
    if (item >= INV_NUM_ITEMS) {
        return;
    }
    m_auItemCounts[item] = 0;
    // A count of 0 empties the slot without running the event. Availability and upgrade levels
    // already gained are left as they are.
    if (count != 0) {
        ProcessEvent_OnAddToInventory(item, count);
    }
    StoreCount(item, count, clamp);
}

void KX_Player_Dazidi::AddItemsToInventory(uint32_t item, uint32_t count, bool clamp) {
    if (item >= INV_NUM_ITEMS) {
        return;
    }
    if (count != 0) {
        ProcessEvent_OnAddToInventory(item, count);
    }
    // With the clamp, 3 frag grenades plus 4 more at capacity level 1 make 7 and are stored as 4.
    // Without it the 7 stands, above the normal maximum.
    StoreCount(item, static_cast<uint64_t>(m_auItemCounts[item]) + count, clamp);
}

void KX_Player_Dazidi::DeductItemsFromInventory(uint32_t item, uint32_t count) {
    if (item >= INV_NUM_ITEMS) {
        return;
    }
    // In multiplayer, a character with this ability uses health packs without the count going
    // down.
    if (item == INV_MEDIPAK && IsMultiplayerGame() && OwnerSpecialAbility(m_uOwnerGuid) == kAbilityFreeHealthPacks) {
        return;
    }
    // Taking more than is held leaves 0 rather than wrapping: 2 held less 3 gives 0.
    m_auItemCounts[item] = m_auItemCounts[item] > count ? m_auItemCounts[item] - count : 0;
}

uint32_t KX_Player_Dazidi::GetNumInInventory(uint32_t item) const {
    return item < INV_NUM_ITEMS ? m_auItemCounts[item] : 0;
}

uint32_t KX_Player_Dazidi::GetMaxInInventory(uint32_t item) const {
    if (item >= INV_NUM_ITEMS) {
        return 0;
    }
    // An upgrade is either owned or not, so its count acts as a flag of 0 or 1.
    if (item >= kNumConsumables) {
        return 1;
    }
    const uint32_t maximum = kMaxByCapacity[item][CapacityColumn(GetUpgradeLevel(FEATURE_CAPACITY))];
    // Rifle and sniper ammunition is held in rounds though the table counts clips. At capacity
    // level 2 the rifle row gives 6 clips, so the maximum is 6 times the current clip size.
    return item <= INV_SNIPER_AMMO ? maximum * GetNumItemsInManfBatch(item) : maximum;
}

// The number of units one paid batch delivers. The two rifle clip sizes are asked for per owner,
// so neither the batch nor the maximum built from it is a fixed number.
uint32_t KX_Player_Dazidi::GetNumItemsInManfBatch(uint32_t item) const {
    switch (item) {
        case INV_DODEZA_AMMO: return KX_Weapon_Dodeza::GetClipSize(KX_Weapon_Dodeza::MODE_NORMAL, m_uOwnerGuid);
        case INV_SNIPER_AMMO: return KX_Weapon_Dodeza::GetClipSize(KX_Weapon_Dodeza::MODE_SNIPER, m_uOwnerGuid);
        case INV_SHOTGUN_AMMO: return kShotgunClipSize;
        case INV_BEAM_RIFLE_AMMO: return kBeamRifleClipSize;
        case INV_GRENADE_LAUNCHER_AMMO: return kGrenadeLauncherClipSize;
        default: return 1;
    }
}

// ---- The add-to-inventory event -------------------------------------------------------------------------

void KX_Player_Dazidi::ProcessEvent_OnAddToInventory(uint32_t item, uint32_t amount) {
    (void)amount;
    if (item >= INV_NUM_ITEMS) {
        return;
    }
    // Whatever enters the inventory can be manufactured from then on. For a consumable that is the
    // whole event; the count of the item itself is left to the caller, which stores it afterwards.
    m_abAvailableForManufacture[item] = true;
    if (item < kNumConsumables) {
        return;
    }
    // The player actor, its HUD or its attachments may be absent. Only the hint and chip changes
    // depend on them; the parents and the level below are handled in either case.
    KX_ClientActor_Player* const player = KX_ClientActor_Player::GetPlayerByGUID(m_uOwnerGuid);
    KX_HUD* const hud = player != nullptr ? player->GetHUD() : nullptr;
    KX_Actor_Attachment_System* const attachments = player != nullptr ? player->GetAttachments() : nullptr;
    if (hud != nullptr && attachments != nullptr) {
        switch (item) {
            case INV_UNDERSLUNG_SHOTGUN_1: hud->RemoveHintMessage(kHintUnderslungShotgun, false, false); break;
            case INV_DODEZA_CHIP: attachments->HideAttachment(kAttachmentDodezaChip, false); break;
            case INV_DAZIDI_CHIP: attachments->HideAttachment(kAttachmentDazidiChip, false); break;
            case INV_ZORU_CHIP: attachments->HideAttachment(kAttachmentZoruChip, false); break;
            default: break;
        }
    }
    const InventoryUpgradeData& record = s_axOnCreateData[item - INV_FIRST_UPGRADE];
    // The chains point to lower item numbers or to consumables, so the hand-down ends.
    if (record.m_iParent >= 0 && static_cast<uint32_t>(record.m_iParent) != item &&
        static_cast<uint32_t>(record.m_iParent) < INV_NUM_ITEMS) {
        // The parent gets the event first, so a chain is worked from its root upward. Adding rifle
        // 3 (item 20) reaches 19 and then 37, and the level is set to 1, 2 and finally 3.
        const uint32_t parent = static_cast<uint32_t>(record.m_iParent);
        const uint32_t maximum = GetMaxInInventory(parent);
        if (maximum != 0) {
            ProcessEvent_OnAddToInventory(parent, maximum);
        }
        // Adding the full maximum and then clamping fills the parent whatever it held. Frag 2
        // (item 28) thus tops up the frag grenades, while a parent that is itself an upgrade ends
        // at 1.
        StoreCount(parent, static_cast<uint64_t>(m_auItemCounts[parent]) + maximum, true);
        if (parent < kNumConsumables) {
            KX_Digipad_Menu::SetNewItems(true);
        }
        m_abAvailableForManufacture[parent] = true;
    }
    // The beam rifle (item 25) has object type -1: it hands ammunition down to its parent but has
    // no level to raise.
    if (record.m_iObjectType >= 0) {
        const uint32_t type = static_cast<uint32_t>(record.m_iObjectType);
        const uint32_t level = static_cast<uint32_t>(record.m_iLevel);
        // An upgrade never lowers a level.
        if (GetUpgradeLevelFromStaticData(type, record.m_uFeature, m_uOwnerGuid) <= level) {
            KX_Upgradeable_Object::SetUpgradeLevel(type, level, record.m_uFeature, m_uOwnerGuid);
        }
    }
}

// ---- Salvage and manufacture ----------------------------------------------------------------------------

void KX_Player_Dazidi::AddSalvage(uint32_t amount, bool alternateLabel, const char16_t* name) {
    // Salvage is not collected in multiplayer, and an amount of 0 shows no message.
    if (amount == 0 || IsMultiplayerGame()) {
        return;
    }
    const uint64_t sum = static_cast<uint64_t>(m_uSalvage) + amount;
    m_uSalvage = sum > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(sum);
    KX_ClientActor_Player* const player = KX_ClientActor_Player::GetPlayerByGUID(m_uOwnerGuid);
    KX_HUD* const hud = player != nullptr ? player->GetHUD() : nullptr;
    // The salvage is already added at this point, so a missing HUD costs only the message.
    if (hud == nullptr) {
        return;
    }
    const char16_t* label = Tavik_LocalisedText::GetString(alternateLabel ? kTextSalvageAlternate : kTextSalvage);
    if (label == nullptr) {
        label = u"";
    }
    // "%ls %ls: %d" or "%ls: %d", built by hand into a bounded line: the name comes from level data.
    char16_t line[kHudLineLength];
    uint32_t length = 0;
    // Stops one place short of the end so that the terminator always fits: at most 255 characters
    // are written, and an overlong name is cut. A null text adds nothing.
    const auto append = [&](const char16_t* text) {
        for (; text != nullptr && *text != 0 && length + 1 < kHudLineLength; ++text) {
            line[length++] = *text;
        }
    };
    append(label);
    if (name != nullptr) {
        append(u" ");
        append(name);
    }
    append(u": ");
    char digits[16];
    std::snprintf(digits, sizeof(digits), "%d", static_cast<int32_t>(amount));
    for (const char* digit = digits; *digit != 0 && length + 1 < kHudLineLength; ++digit) {
        line[length++] = static_cast<char16_t>(*digit);
    }
    line[length] = 0;
    hud->AddMessage(line, nullptr, nullptr, 0);
}

uint32_t KX_Player_Dazidi::GetSalvageRequiredForManufacture(uint32_t item) {
    // An unknown item also costs 0, so a price of 0 does not prove the item exists.
    // CanManufactureItem checks the range before it asks for the price.
    if (item >= INV_NUM_ITEMS || KX_CheatSystem::IsCheatActive(kCheatFreeManufacture)) {
        return 0;
    }
    const float cost = static_cast<float>(s_auSalvageRequiredForItem[item]) *
                       KX_GameRules::GetManufactureItemCostModifier(static_cast<int32_t>(item));
    // Adding a half before rounding down gives the nearest whole number: 262.4 becomes 262 and
    // 262.5 becomes 263.
    return static_cast<uint32_t>(std::floor(cost + 0.5f));
}

uint32_t KX_Player_Dazidi::CountQueuedEntries(uint32_t item) const {
    uint32_t count = 0;
    for (const ManufactureQueueEntry* entry = m_pxHead; entry != nullptr; entry = entry->m_pxNext) {
        if (entry->m_eItem == item) {
            ++count;
        }
    }
    return count;
}

bool KX_Player_Dazidi::CanManufactureItem(uint32_t item) const {
    if (item >= INV_NUM_ITEMS || !m_abAvailableForManufacture[item]) {
        return false;
    }
    const uint32_t queued = CountQueuedEntries(item);
    if (queued >= kMaxQueuedPerItem || m_uSalvage < GetSalvageRequiredForManufacture(item)) {
        return false;
    }
    // What is queued counts as if already held, so that orders do not run past the maximum. At
    // capacity level 1, 2 frag grenades held and 2 queued make 4, which is not below 4, and
    // another order is refused.
    const uint64_t pending = static_cast<uint64_t>(m_auItemCounts[item]) +
                             static_cast<uint64_t>(queued) * GetNumItemsInManfBatch(item);
    return pending < GetMaxInInventory(item);
}

uint32_t KX_Player_Dazidi::AddManufactureItem(uint32_t item, uint32_t batches) {
    if (batches == 0 || !CanManufactureItem(item)) {
        return kNoEntry;
    }
    // Memory is taken before any salvage, so a failed allocation costs the player nothing.
    void* const memory = ItemPool().Allocate();
    if (memory == nullptr) {
        return kNoEntry;
    }
    const uint32_t cost = GetSalvageRequiredForManufacture(item);
    uint32_t paid = 0;
    // Pays for as many of the batches as the salvage allows. With 1000 salvage, a cost of 300 and
    // 5 batches asked for, 3 are paid and 100 remains. CanManufactureItem has made sure of at
    // least one, and a cost of 0 grants them all.
    for (; paid < batches && m_uSalvage >= cost; ++paid) {
        m_uSalvage -= cost;
    }
    ManufactureQueueEntry* const entry = new (memory) ManufactureQueueEntry;
    entry->m_eItem = item;
    entry->m_uID = s_uNextItemID++;
    // The time belongs to the entry, not to the batch: three batches in one entry finish together
    // after a single countdown.
    entry->m_fTimeLeft = kManufactureTime;
    entry->m_pxInventory = this;
    entry->m_uBatches = paid;
    AppendEntry(entry);
    return entry->m_uID;
}

bool KX_Player_Dazidi::GetUpgradeAvailableForInventoryItem(uint32_t item) const {
    // The chips lead to lower item numbers (the zoru chip to radar 2), so the walk follows the chain
    // whichever way it runs; it is bounded by the number of records, which no chain can outlast.
    uint32_t current = item;
    for (uint32_t step = 0; step < INV_NUM_ITEMS - INV_FIRST_UPGRADE && current < INV_NUM_ITEMS; ++step) {
        uint32_t upgrade = INV_NUM_ITEMS;
        for (uint32_t candidate = INV_FIRST_UPGRADE; candidate < INV_NUM_ITEMS; ++candidate) {
            // No two records name the same parent, so the first match is the only one.
            if (s_axOnCreateData[candidate - INV_FIRST_UPGRADE].m_iParent == static_cast<int32_t>(current)) {
                upgrade = candidate;
                break;
            }
        }
        if (upgrade == INV_NUM_ITEMS) {
            return false;
        }
        // An upgrade already owned is at its maximum of 1 and fails this test, so the walk moves
        // on to the next one. From item 5 it tries 23 and then 24.
        if (CanManufactureItem(upgrade)) {
            return true;
        }
        current = upgrade;
    }
    return false;
}

void KX_Player_Dazidi::Update() {
    const KX_ClientActor_Player* const player = KX_ClientActor_Player::GetPlayerByGUID(m_uOwnerGuid);
    // Without the player's actor the queue stands still; it is neither advanced nor dropped.
    if (player == nullptr) {
        return;
    }
    // A switched-off backpack chip drops the whole queue; what was paid is lost.
    if (m_pxCurrent == nullptr || player->IsChipDisabled(KX_BIOCHIP_DAZIDI)) {
        ReleaseQueue();
        return;
    }
    float timeLeft = m_pxCurrent->m_fTimeLeft - Tavik_Timers::s_fFrameTime;
    // Overshoot is cut to exactly 0, which the test below relies on: 0.01 left and a frame of 0.03
    // give -0.02, stored as 0.
    timeLeft = timeLeft < 0.0f ? 0.0f : (timeLeft > 1.0e30f ? 1.0e30f : timeLeft);
    m_pxCurrent->m_fTimeLeft = timeLeft;
    if (timeLeft != 0.0f) {
        return;
    }
    const uint32_t item = m_pxCurrent->m_eItem;
    // An item outside the table delivers nothing and is stepped over, so it cannot block the
    // entries behind it.
    if (item >= INV_NUM_ITEMS) {
        m_pxCurrent = m_pxCurrent->m_pxNext;
        return;
    }
    // Widened before multiplying, because the batch count may come from a save and the product
    // could exceed 32 bits.
    const uint64_t amount = static_cast<uint64_t>(GetNumItemsInManfBatch(item)) * m_pxCurrent->m_uBatches;
    if (amount != 0) {
        ProcessEvent_OnAddToInventory(item, amount > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(amount));
    }
    // Anything delivered above the maximum is lost; its salvage is not returned.
    StoreCount(item, m_auItemCounts[item] + amount, true);
    // At most one entry finishes per call. The finished one stays linked, and the next starts its
    // own countdown on the following Update.
    m_pxCurrent = m_pxCurrent->m_pxNext;
}

// ---- Levels and queries ---------------------------------------------------------------------------------

uint32_t KX_Player_Dazidi::GetCurrentLevelForUpgrade(uint32_t item) {
    if (item < INV_FIRST_UPGRADE || item >= INV_NUM_ITEMS) {
        return 0;
    }
    const InventoryUpgradeData& record = s_axOnCreateData[item - INV_FIRST_UPGRADE];
    // The beam rifle has no level of its own and reports 0, like the consumables.
    if (record.m_iObjectType < 0) {
        return 0;
    }
    // Asks for the level of the local client, not of a particular inventory's owner.
    return GetUpgradeLevelFromStaticData(static_cast<uint32_t>(record.m_iObjectType), record.m_uFeature,
                                         Tavik_Network::GetClientID());
}

void KX_Player_Dazidi::GetMedipakHealthBonuses(float& immediate, float& regeneration) const {
    const uint32_t level = GetUpgradeLevel(FEATURE_MEDIPAK);
    const MediPakValues& values = s_axMediPakValues[level < 5 ? level : 4];
    immediate = values.m_fImmediate;
    regeneration = values.m_fRegeneration;
}

bool KX_Player_Dazidi::IsAvailableForManufacture(uint32_t item) const {
    // Stricter than the stored flag: at capacity level 0 no item is offered, even one that has
    // been unlocked. CanManufactureItem looks at the flag alone.
    return item < INV_NUM_ITEMS && GetUpgradeLevel(FEATURE_CAPACITY) != 0 && m_abAvailableForManufacture[item];
}

void KX_Player_Dazidi::SetAvailableForManufacture(uint32_t item, bool available) {
    if (item < INV_NUM_ITEMS) {
        m_abAvailableForManufacture[item] = available;
    }
}

// Maps an entity type to its consumable. Types that are not one of these grenades or mines give
// -1, which must be tested before it is used as an unsigned item number.
int32_t KX_Player_Dazidi::GetInvItemFromEntityClass(uint32_t entityType) {
    switch (entityType) {
        case 0x8002: return INV_FRAG_GRENADE;
        case 0x801E: return INV_SCRAMBLER_GRENADE;
        case 0x802E: return INV_INCENDIARY_GRENADE;
        case 0x802F: return INV_STICKY_GRENADE;
        case 0x8014: return INV_MICRO_MINE;
        default: return -1;
    }
}

uint32_t KX_Player_Dazidi::GetNumGrenadesInInventory(uint32_t entityType) const {
    const int32_t item = GetInvItemFromEntityClass(entityType);
    return item >= 0 ? GetNumInInventory(static_cast<uint32_t>(item)) : 0;
}

void KX_Player_Dazidi::DetonateMines() {
    Tavik_Message* const message = Tavik_Network::CreateMessage(kMessageDetonateMines, 0, 0, nullptr);
    // Leaving here also skips the HUD countdown, so the player sees no timer for a request that
    // was not sent.
    if (message == nullptr) {
        return;
    }
    // The message goes from the owner to the owner. Its addresses and the reliable flag must be in
    // place before Send.
    message->m_uDestination = m_uOwnerGuid;
    message->m_uSource = m_uOwnerGuid;
    message->m_uFlags |= Tavik_Message::kFlagReliable;
    Tavik_Network::Send(message, true, true);
    KX_ClientActor_Player* const player = KX_ClientActor_Player::GetPlayerByGUID(m_uOwnerGuid);
    if (player != nullptr && player->GetHUD() != nullptr) {
        player->GetHUD()->SetMineCountdown(kMineDetonationTime);
    }
}

// ---- Save block -----------------------------------------------------------------------------------------

uint32_t KX_Player_Dazidi::GetChunkBufferSize() const {
    uint32_t entries = 0;
    for (const ManufactureQueueEntry* entry = m_pxHead; entry != nullptr; entry = entry->m_pxNext) {
        ++entries;
    }
    return 4 + Tavik_FieldList::GetSize(SaveHead{}) + entries * kSavedEntrySize + 2 * (4 + 4 * kListLength) +
           KX_Upgradeable_Object::GetChunkBufferSize();
}

bool KX_Player_Dazidi::FillInChunkBuffer(Tavik_DataWriter& writer) const {
    SaveHead head;
    // The saved amount is raised to kMinSavedSalvage when the player holds less. The live amount
    // does not change.
    head.m_uSalvage = m_uSalvage < kMinSavedSalvage ? kMinSavedSalvage : m_uSalvage;
    head.m_uReserved = m_uReserved;
    head.m_fReserved = m_fReserved;
    // The entries are counted in a pass of their own because the head, which carries the number,
    // is written before them.
    for (const ManufactureQueueEntry* entry = m_pxHead; entry != nullptr; entry = entry->m_pxNext) {
        ++head.m_uNumEntries;
    }
    writer << kSaveVersion;
    Tavik_FieldList::Write(writer, head);
    for (const ManufactureQueueEntry* entry = m_pxHead; entry != nullptr; entry = entry->m_pxNext) {
        SaveEntry record;
        record.m_uItem = entry->m_eItem;
        record.m_uID = entry->m_uID;
        record.m_fTimeLeft = entry->m_fTimeLeft;
        record.m_uBatches = entry->m_uBatches;
        Tavik_FieldList::Write(writer, record);
    }
    // Each list is led by its own length, which lets ReadItemList accept one that is shorter or
    // longer than the present 40.
    writer << kListLength;
    for (const uint32_t count : m_auItemCounts) {
        writer << count;
    }
    writer << kListLength;
    for (const bool available : m_abAvailableForManufacture) {
        writer << static_cast<uint32_t>(available ? 1u : 0u);
    }
    return !writer.IsInError() && KX_Upgradeable_Object::FillInChunkBuffer(writer);
}

// Reads blocks of any version up to kSaveVersion. Version 0 holds only the head and the queue;
// version 1 adds the base class's data at the end, version 2 the counts, version 3 the new item
// numbers and version 4 the availability list.
bool KX_Player_Dazidi::InitialiseFromChunkBuffer(Tavik_DataReader& reader) {
    uint32_t version = 0;
    reader >> version;
    if (reader.IsInError() || version > kSaveVersion) {
        // A later layout cannot be walked past: the enclosing block stops here.
        reader.SetError();
        return false;
    }
    SaveHead head;
    if (!Tavik_FieldList::Read(reader, head)) {
        return false;
    }
    const uint32_t entrySize = Tavik_FieldList::GetSize(SaveEntry{});
    // Checked before anything is changed, so a block refused up to here leaves the inventory as it
    // was. It also proves that the entries are all present, which is why the reads in the loop are
    // not tested one by one.
    if (head.m_uNumEntries > kMaxSavedEntries || head.m_uNumEntries > reader.BytesLeft() / entrySize) {
        reader.SetError();
        return false;
    }
    m_uSalvage = head.m_uSalvage;
    m_uReserved = head.m_uReserved;
    m_fReserved = head.m_fReserved;
    for (uint32_t index = 0; index < head.m_uNumEntries; ++index) {
        SaveEntry record;
        Tavik_FieldList::Read(reader, record);
        const uint32_t item = RenumberOldItem(record.m_uItem, version);
        // The record has been read in full by now, so dropping it leaves the reader at the start
        // of the next one.
        if (item >= INV_NUM_ITEMS) {
            continue;
        }
        void* const memory = ItemPool().Allocate();
        if (memory == nullptr) {
            continue;
        }
        ManufactureQueueEntry* const entry = new (memory) ManufactureQueueEntry;
        entry->m_eItem = item;
        entry->m_uID = record.m_uID;
        // A time that is no number would never count down to the end, holding up the whole queue: such an
        // entry starts its batch again.
        entry->m_fTimeLeft = std::isfinite(record.m_fTimeLeft) ? record.m_fTimeLeft : kManufactureTime;
        entry->m_pxInventory = this;
        entry->m_uBatches = record.m_uBatches;
        AppendEntry(entry);
    }
    if (version >= 2) {
        const bool read = ReadItemList(reader, [this, version](uint32_t index, uint32_t value) {
            // In version 2 the position in the list is itself an old item number, so the word at
            // index 5 belongs to item 6. From version 3 on, the index is the item.
            const uint32_t item = version == 2 ? RenumberOldItem(index, version) : index;
            if (item >= INV_NUM_ITEMS) {
                return;
            }
            m_auItemCounts[item] = 0;
            // A loaded count runs the same event as any other gain, so it also unlocks the item
            // and works through its parents.
            if (value != 0) {
                ProcessEvent_OnAddToInventory(item, value);
            }
            StoreCount(item, value, true);
        });
        if (!read) {
            return false;
        }
    }
    if (version >= 4) {
        const bool read = ReadItemList(reader, [this](uint32_t index, uint32_t value) {
            // Read after the counts because their events switch availability on; the saved flags
            // then have the last word and can switch it off again. ReadItemList keeps the index
            // below 40.
            m_abAvailableForManufacture[index] = value != 0;
        });
        if (!read) {
            return false;
        }
        // Loading the counts can raise the new-items flag as though the player had just gained
        // something. The flags are cleared and their notices taken off the HUD, where they are
        // found by their text.
        if (KX_Digipad_Menu::GetNewUpgrade() || KX_Digipad_Menu::GetNewItems()) {
            KX_Digipad_Menu::SetNewUpgrade(false);
            KX_Digipad_Menu::SetNewItems(false);
            const KX_ClientActor_Player* const player = KX_ClientActor_Player::GetPlayerByGUID(m_uOwnerGuid);
            if (KX_HUD* const hud = player != nullptr ? player->GetHUD() : nullptr) {
                for (const int32_t text : {kTextNewUpgrade, kTextNewItems}) {
                    if (const char16_t* const notice = Tavik_LocalisedText::GetString(text)) {
                        hud->RemoveMessage(notice);
                    }
                }
            }
        }
    }
    if (version >= 1) {
        return KX_Upgradeable_Object::InitialiseFromChunkBuffer(reader);
    }
    return true;
}

// ---- Multiplayer loadout --------------------------------------------------------------------------------

void KX_Player_Dazidi::FillInventoryForMPCharacter(int32_t character, int32_t underslungType) {
    // Amounts are rounded down. At capacity level 1 a share of 0.75 turns 4 frag grenades into 3
    // and 2 incendiary grenades into 1, while the single Vizaz round becomes 0 and is not unlocked
    // here.
    const float share = KX_GameRules::GetCharacterSpecialAbility(character) == kAbilityFullLoadout ? 1.0f : 0.75f;
    for (uint32_t item = 0; item < kNumConsumables; ++item) {
        m_auItemCounts[item] = 0;
        const uint32_t value = static_cast<uint32_t>(static_cast<float>(GetMaxInInventory(item)) * share);
        if (value != 0) {
            ProcessEvent_OnAddToInventory(item, value);
        }
        StoreCount(item, value, true);
    }
    // Clears old upgrades before the grants below, which mark not only the item given but also its
    // parents as owned.
    for (uint32_t item = kNumConsumables; item < INV_NUM_ITEMS; ++item) {
        m_auItemCounts[item] = 0;
    }
    // Comes after the consumables on purpose: each of these upgrades refills its parent grenade to
    // the maximum, so the scrambler, incendiary and sticky grenades end up full even with the 0.75
    // share.
    for (const uint32_t item : {INV_SCRAMBLER_1, INV_INCENDIARY_1, INV_STICKY_1}) {
        SetNumInInventory(item, 1, true);
    }
    // The chosen weapon fills its ammunition in the same way: type 0 gives item 27, which passes
    // through 26 to the Vizaz rounds. Any other type number adds no weapon.
    switch (underslungType) {
        case 0: SetNumInInventory(INV_VIZAZ_LAUNCHER_2, 1, true); break;
        case 1: SetNumInInventory(INV_UNDERSLUNG_GRENADE_LAUNCHER_1, 1, true); break;
        case 2: SetNumInInventory(INV_BEAM_RIFLE, 1, true); break;
        case 3: SetNumInInventory(INV_UNDERSLUNG_SHOTGUN_2, 1, true); break;
        default: break;
    }
}
