// Things that improve in levels (the radar, the rifle, the inventory, underslung weapons, grenades): one
// level 0 to 4 per feature of the object. Levels come from one static feature-override list that the
// level's player set-up fills and upgrades change; a new object reads its levels from the list, and a
// change reaches every live object it concerns at once.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_DataReader;
class Tavik_DataWriter;

// One override of an upgrade feature for an object type and a player (999: every player).
struct UpgradeFeatureData {
    uint32_t m_uObjectType = 0;
    uint32_t m_uFeature = 0;
    uint32_t m_uLevel = 0;
    uint32_t m_uPlayerGUID = 0;
};

class KX_Upgradeable_Object {
public:
    // The list holds 99 rows, not 100.
    static constexpr uint32_t kMaxFeatureOverrides = 99;
    static constexpr uint32_t kEveryPlayer = 999;

    // Object types whose features the player's bio-chips are.
    enum KX_UPGRADEABLE_OBJECT : uint32_t {
        UPGRADEABLE_HUD_RADAR = 0,
        UPGRADEABLE_DODEZA = 1,
        UPGRADEABLE_DAZIDI = 2,
    };

    static constexpr uint32_t kMaxLevel = 4;
    static constexpr uint32_t kSaveVersion = 0;
    static constexpr uint32_t kSaveHeaderSize = 16;
    static constexpr uint32_t kEmptyRow = 0xFFFFFFFFu;

    // Takes the levels the list holds for the owner and joins the live objects.
    KX_Upgradeable_Object(uint32_t objectType, uint32_t ownerGuid, uint32_t featureCount);
    virtual ~KX_Upgradeable_Object();
    KX_Upgradeable_Object(const KX_Upgradeable_Object&) = delete;
    KX_Upgradeable_Object& operator=(const KX_Upgradeable_Object&) = delete;

    uint32_t GetUpgradeObjectType() const { return m_uObjectType; }
    uint32_t GetUpgradeOwner() const { return m_uOwnerGUID; }
    // A restored object takes its owner from the record that carries it.
    void SetUpgradeOwner(uint32_t guid) { m_uOwnerGUID = guid; }
    uint32_t GetNumFeatures() const { return m_uNumFeatures; }
    // The level of a feature; 0 for a feature the object does not have.
    uint32_t GetUpgradeLevel(uint32_t feature) const;
    // Sets one feature's level, clamped to 0-4; a feature the object does not have is ignored.
    void SetFeatureLevel(uint32_t feature, uint32_t level);
    // Every row of the object's type for every player, then every row for its owner.
    void SetUpgradeLevelsFromStaticData();
    virtual void ResetUpgradeLevels();

    // Save block, version 0: type, feature count, owner, then one level per feature.
    virtual uint32_t GetChunkBufferSize() const;
    virtual bool FillInChunkBuffer(Tavik_DataWriter& writer) const;
    // Version 0 only. The stored feature count never resizes the levels: the levels the object has are
    // read, the rest skipped. False (the object as it was after the version word) for another version or
    // a short block, so that the enclosing record stops reading.
    virtual bool InitialiseFromChunkBuffer(Tavik_DataReader& reader);

    // The live objects, newest first.
    static KX_Upgradeable_Object* GetFirstLiveObject() { return s_pxFirstObject; }
    KX_Upgradeable_Object* GetNextLiveObject() const { return m_pxNextObject; }

    // Empties the list.
    static void Initialise();
    // Overwrites the first row with the same object type, feature and player; otherwise appends. False
    // when the list is full (the row is dropped).
    static bool AddFeatureOverrideToStaticData(const UpgradeFeatureData& row);
    // Sets the level in every live object of the type owned by the player (every player for 999), then
    // adds the row.
    static void SetUpgradeLevel(uint32_t objectType, uint32_t level, uint32_t feature, uint32_t playerGuid);
    // The level the list holds for the player, else the one for every player, else 0. Asking for
    // player 999 finds only the rows for every player.
    static uint32_t GetUpgradeLevelFromStaticData(uint32_t objectType, uint32_t feature, uint32_t playerGuid);

    static UpgradeFeatureData s_axFeatureOverrides[kMaxFeatureOverrides];
    static uint32_t s_uNumFeatureOverrides;

private:
    uint32_t m_uObjectType;
    uint32_t* m_puLevels = nullptr;
    uint32_t m_uNumFeatures = 0;
    uint32_t m_uOwnerGUID;
    KX_Upgradeable_Object* m_pxPreviousObject = nullptr;
    KX_Upgradeable_Object* m_pxNextObject = nullptr;
    static KX_Upgradeable_Object* s_pxFirstObject;
};
