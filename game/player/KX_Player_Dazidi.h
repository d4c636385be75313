// The local player's backpack: the forty item counts, the salvage and the manufacture queue that turns
// salvage into items. It is itself an upgradeable object (type 2): its three features are the capacity
// that sets the consumables' maxima, the health-pack strength and the remote detonation of micro mines.
// Every addition of an item runs one add-to-inventory event, which for an upgrade raises the level of
// what the upgrade improves and hands down the lower items of the upgrade's chain.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/weapons/KX_Upgradeable_Object.h"

class Tavik_ResizingMempool;
class KX_Player_Dazidi;

// One paid manufacture order; entries stay in the queue after they finish until the whole queue goes.
struct ManufactureQueueEntry {
    uint32_t m_eItem = 0;
    uint32_t m_uID = 0;
    float m_fTimeLeft = 0.0f;
    KX_Player_Dazidi* m_pxInventory = nullptr;
    ManufactureQueueEntry* m_pxNext = nullptr;
    uint32_t m_uBatches = 0;
};

class KX_Player_Dazidi : public KX_Upgradeable_Object {
public:
    // The inventory's items by number: 0 to 11 consumables, 12 to 39 upgrades.
    enum INVENTORY_ITEM : uint32_t {
        INV_DODEZA_AMMO = 0,
        INV_SNIPER_AMMO = 1,
        INV_SHOTGUN_AMMO = 2,
        INV_BEAM_RIFLE_AMMO = 3,
        INV_VIZAZ_AMMO = 4,
        INV_GRENADE_LAUNCHER_AMMO = 5,
        INV_FRAG_GRENADE = 6,
        INV_SCRAMBLER_GRENADE = 7,
        INV_INCENDIARY_GRENADE = 8,
        INV_STICKY_GRENADE = 9,
        INV_MICRO_MINE = 10,
        INV_MEDIPAK = 11,
        INV_FIRST_UPGRADE = 12,
        INV_UNDERSLUNG_SHOTGUN_1 = 21,
        INV_UNDERSLUNG_SHOTGUN_2 = 22,
        INV_UNDERSLUNG_GRENADE_LAUNCHER_1 = 23,
        INV_BEAM_RIFLE = 25,
        INV_VIZAZ_LAUNCHER_1 = 26,
        INV_VIZAZ_LAUNCHER_2 = 27,
        INV_SCRAMBLER_1 = 29,
        INV_STICKY_1 = 31,
        INV_INCENDIARY_1 = 33,
        INV_DAZIDI_CHIP = 36,
        INV_DODEZA_CHIP = 37,
        INV_ZORU_CHIP = 38,
        INV_MICRO_MINE_DETONATION = 39,
        INV_NUM_ITEMS = 40,
    };

    // The inventory's own upgradeable features.
    enum FEATURE : uint32_t {
        FEATURE_CAPACITY = 0,  // the Dazidi chip: 0 while it is not fitted
        FEATURE_MEDIPAK = 1,
        FEATURE_MINE_DETONATION = 2,
        NUM_FEATURES = 3,
    };

    // Clip sizes of the underslung weapons whose ammunition comes in clips (the rifle's follow its
    // upgrade levels, see GetNumItemsInManfBatch).
    static constexpr uint32_t kShotgunClipSize = 12;
    static constexpr uint32_t kBeamRifleClipSize = 99;
    static constexpr uint32_t kGrenadeLauncherClipSize = 6;

    // Entries of one item the queue holds at most, finished ones included.
    static constexpr uint32_t kMaxQueuedPerItem = 16;
    static constexpr float kManufactureTime = 0.5f;
    static constexpr uint32_t kNoEntry = 0xFFFFFFFFu;
    static constexpr int32_t kCheatFreeManufacture = 21;
    static constexpr uint16_t kMessageDetonateMines = 0x8060;
    // How long the HUD counts down after a detonation request.
    static constexpr float kMineDetonationTime = 1.0f;
    // Text ids: the salvage label, its alternate, and the notices of a new upgrade and of new items.
    static constexpr int32_t kTextSalvage = 607;
    static constexpr int32_t kTextSalvageAlternate = 945;
    static constexpr int32_t kTextNewUpgrade = 893;
    static constexpr int32_t kTextNewItems = 894;
    static constexpr int32_t kHintUnderslungShotgun = 69;
    static constexpr uint32_t kAttachmentDodezaChip = 0xB8EBD0ACu;
    static constexpr uint32_t kAttachmentDazidiChip = 0x3E23E419u;
    static constexpr uint32_t kAttachmentZoruChip = 0x482E54ADu;

    // The save block.
    static constexpr uint32_t kSaveVersion = 4;
    static constexpr uint32_t kMinSavedSalvage = 800;
    static constexpr uint32_t kSavedEntrySize = 24;
    // A block never holds more queue records than sixteen entries of each of the forty items.
    static constexpr uint32_t kMaxSavedEntries = kMaxQueuedPerItem * INV_NUM_ITEMS;

    // What an upgrade item improves: object type (-1 none), feature, level, and the parent item it
    // hands down (-1 none).
    struct InventoryUpgradeData {
        int32_t m_iObjectType;
        uint32_t m_uFeature;
        int32_t m_iLevel;
        int32_t m_iParent;
    };
    static const InventoryUpgradeData s_axOnCreateData[INV_NUM_ITEMS - INV_FIRST_UPGRADE];
    static const uint32_t s_auSalvageRequiredForItem[INV_NUM_ITEMS];

    // Health-pack bonuses (immediate, regeneration reserve) by the health-pack level.
    struct MediPakValues {
        float m_fImmediate;
        float m_fRegeneration;
    };
    static const MediPakValues s_axMediPakValues[5];

    KX_Player_Dazidi(uint32_t ownerGuid, uint32_t salvage);
    ~KX_Player_Dazidi() override;

    // Runs the manufacture queue.
    void Update();
    // Back to the start of a level: the salvage given, levels reset (the two forced ones kept), the queue
    // dropped without refund, the consumables emptied (upgrades stay), only micro mines available; the
    // multiplayer loadout in a multiplayer game.
    void Reset(uint32_t salvage);

    // The count becomes `count` (after the add-to-inventory event); with clamp it is held to the maximum,
    // without it the count may end above (the underslung weapons return their clips that way).
    void SetNumInInventory(uint32_t item, uint32_t count, bool clamp);
    // The same added to the count.
    void AddItemsToInventory(uint32_t item, uint32_t count, bool clamp);
    // Takes count away, never below 0 (health packs stay for a multiplayer character with ability 4).
    void DeductItemsFromInventory(uint32_t item, uint32_t count);
    // 0 for an item outside 0..39.
    uint32_t GetNumInInventory(uint32_t item) const;

    // The most of an item the inventory holds at its capacity level; 1 for every upgrade, 0 outside 0..39.
    uint32_t GetMaxInInventory(uint32_t item) const;
    // The items of one manufacture batch: a clip for clip-fed ammunition (the rifle's clip of its
    // current upgrade level for its owner), 1 for everything else.
    uint32_t GetNumItemsInManfBatch(uint32_t item) const;

    // ---- Salvage and manufacture ----
    // Adds salvage (saturating) and shows it on the HUD; nothing for 0 or in a multiplayer game.
    void AddSalvage(uint32_t amount, bool alternateLabel, const char16_t* name);
    uint32_t GetSalvage() const { return m_uSalvage; }
    // One batch's cost at the current difficulty; 0 under the free-manufacture cheat.
    static uint32_t GetSalvageRequiredForManufacture(uint32_t item);
    bool CanManufactureItem(uint32_t item) const;
    // The new entry's id; kNoEntry when nothing was queued.
    uint32_t AddManufactureItem(uint32_t item, uint32_t batches);
    // Whether an upgrade can be bought for the item, following its chain of upgrades.
    bool GetUpgradeAvailableForInventoryItem(uint32_t item) const;
    const ManufactureQueueEntry* GetQueueHead() const { return m_pxHead; }
    const ManufactureQueueEntry* GetCurrentEntry() const { return m_pxCurrent; }
    uint32_t CountQueuedEntries(uint32_t item) const;
    static uint32_t s_uNextItemID;

    // ---- Levels ----
    // Sets one of the inventory's own feature levels (the override list is left alone).
    void SetUpgradeLevel(uint32_t feature, uint32_t level) { SetFeatureLevel(feature, level); }
    using KX_Upgradeable_Object::SetUpgradeLevel;
    // The level this machine's player holds of what the upgrade item improves; 0 outside 12..39 and for
    // the beam rifle, which has no upgradeable object.
    static uint32_t GetCurrentLevelForUpgrade(uint32_t item);

    void GetMedipakHealthBonuses(float& immediate, float& regeneration) const;

    // Whether the item may be manufactured: never while the capacity level is 0, otherwise the item's
    // flag. Items outside 0..39 are never available and cannot be set.
    bool IsAvailableForManufacture(uint32_t item) const;
    void SetAvailableForManufacture(uint32_t item, bool available);
    // The inventory item a grenade of this entity type is kept as; -1 for anything that is not one.
    static int32_t GetInvItemFromEntityClass(uint32_t entityType);
    // The count of that grenade kind; 0 for any other type.
    uint32_t GetNumGrenadesInInventory(uint32_t entityType) const;
    // Asks the player's server half to set off his mines (0x8060, reliable).
    void DetonateMines();

    // The add-to-inventory event; items outside 0..39 are ignored.
    void ProcessEvent_OnAddToInventory(uint32_t item, uint32_t amount);

    // ---- Save block (version 4; reads 0 to 3) and the multiplayer loadout ----
    uint32_t GetChunkBufferSize() const override;
    bool FillInChunkBuffer(Tavik_DataWriter& writer) const override;
    // False (the inventory unchanged) for a version above 4 or a block cut short before its queue; a
    // block cut short later keeps what was read before the cut.
    bool InitialiseFromChunkBuffer(Tavik_DataReader& reader) override;
    void FillInventoryForMPCharacter(int32_t character, int32_t underslungType);

    uint32_t GetOwnerGuid() const { return m_uOwnerGuid; }

    uint32_t m_uOwnerGuid;
    uint32_t m_uSalvage;
    uint32_t m_uReserved = 0;
    float m_fReserved = 0.0f;
    uint32_t m_auItemCounts[INV_NUM_ITEMS] = {};
    bool m_abAvailableForManufacture[INV_NUM_ITEMS] = {};

private:
    void ForceStartingLevels();
    void ResetAvailability();
    void ReleaseQueue();
    void AppendEntry(ManufactureQueueEntry* entry);
    // The count becomes value, held to the maximum with clamp and saturated at the largest count.
    void StoreCount(uint32_t item, uint64_t value, bool clamp);

    ManufactureQueueEntry* m_pxCurrent = nullptr;
    ManufactureQueueEntry* m_pxHead = nullptr;

    static Tavik_ResizingMempool& ItemPool();
};
