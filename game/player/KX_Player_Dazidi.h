// The local player's backpack: the forty item counts, the salvage and the inventory's own upgrade levels.
// Only the counting is built so far (counts, maxima, batches, salvage, levels); the manufacture queue, the
// add-to-inventory event's upgrade chains and the save block come with the rest of the player. The fields
// are plain data so the objects that fill or read an inventory can be tested against a filled one.
#pragma once

#include "engine/core/Tavik_Base.h"

class KX_Player_Dazidi {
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
        INV_UNDERSLUNG_GRENADE_LAUNCHER_1 = 23,
        INV_BEAM_RIFLE = 25,
        INV_VIZAZ_LAUNCHER_1 = 26,
        INV_DAZIDI_CHIP = 36,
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

    // Clip sizes of the weapons whose ammunition comes in clips. The rifle's two clips follow its own
    // upgrades: until the rifle keeps them, they are the inventory's fields below.
    static constexpr uint32_t kShotgunClipSize = 12;
    static constexpr uint32_t kBeamRifleClipSize = 99;
    static constexpr uint32_t kGrenadeLauncherClipSize = 6;

    // Health-pack bonuses (immediate, regeneration reserve) by the medi-pack level.
    struct MediPakValues {
        float m_fImmediate;
        float m_fRegeneration;
    };
    static const MediPakValues s_axMediPakValues[5];

    KX_Player_Dazidi(uint32_t ownerGuid, uint32_t salvage);

    void Update();
    // Back to the start of a level: the salvage given, the consumables emptied (upgrades stay), the
    // medi-pack level at least 1.
    void Reset(uint32_t salvage);

    // Adds count of the item (an item outside 0..39 is ignored); with clamp the result is held to
    // GetMaxInInventory, without it the count may end above the maximum.
    void AddItemsToInventory(uint32_t item, uint32_t count, bool clamp);
    // Takes count away, never below 0.
    void DeductItemsFromInventory(uint32_t item, uint32_t count);
    void SetNumInInventory(uint32_t item, uint32_t count, bool clamp);
    // 0 for an item outside 0..39.
    uint32_t GetNumInInventory(uint32_t item) const;

    // The most of an item the inventory holds at its capacity level; 1 for every upgrade, 0 outside 0..39.
    uint32_t GetMaxInInventory(uint32_t item) const;
    // The items of one manufacture batch, which is also one unit of a multiplayer pickup: a clip for the
    // clip-fed ammunition, 1 for everything else.
    uint32_t GetNumItemsInManfBatch(uint32_t item) const;

    // Adds salvage points (saturating at the largest count).
    void AddSalvage(uint32_t amount, bool bonus, const char16_t* source);
    uint32_t GetSalvage() const { return m_uSalvage; }

    // 0 for a feature outside 0..2.
    uint32_t GetUpgradeLevel(uint32_t feature) const;
    void SetUpgradeLevel(uint32_t feature, uint32_t level);

    void GetMedipakHealthBonuses(float& immediate, float& regeneration) const;

    // Whether the item may be manufactured: never while the Dazidi chip is not fitted (feature 0 at level
    // 0), otherwise the item's flag. Items outside 0..39 are never available and cannot be set.
    bool IsAvailableForManufacture(uint32_t item) const;
    void SetAvailableForManufacture(uint32_t item, bool available);
    // The inventory item a grenade of this entity type is kept as; -1 for anything that is not one.
    static int32_t GetInvItemFromEntityClass(uint32_t entityType);
    // The count of that grenade kind; 0 for any other type.
    uint32_t GetNumGrenadesInInventory(uint32_t entityType) const;
    // Sets off the mines the player has placed (the server's part comes with the mines).
    void DetonateMines() {}

    uint32_t GetOwnerGuid() const { return m_uOwnerGuid; }

    uint32_t m_uOwnerGuid;
    uint32_t m_uSalvage;
    uint32_t m_auItemCounts[INV_NUM_ITEMS] = {};
    uint32_t m_auUpgradeLevels[NUM_FEATURES] = {};
    bool m_abAvailableForManufacture[INV_NUM_ITEMS] = {};
    // The rifle's clip in its normal and its sniper mode (its un-upgraded sizes).
    uint32_t m_uDodezaClipSize = 30;
    uint32_t m_uSniperClipSize = 6;
};
