/*
 * Holds a fixed table of level overrides and a linked list of live objects, and keeps the two in
 * step. SetUpgradeLevel changes the matching live objects first and then records a row, so an
 * object constructed later reads the same level through SetUpgradeLevelsFromStaticData. Used rows
 * are packed at the front of the table, with s_uNumFeatureOverrides as the next free index. The
 * save block carries an object's own levels, not the table.
 */
#include "game/weapons/KX_Upgradeable_Object.h"

#include <initializer_list>
#include <new>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"

UpgradeFeatureData KX_Upgradeable_Object::s_axFeatureOverrides[kMaxFeatureOverrides] = {};
uint32_t KX_Upgradeable_Object::s_uNumFeatureOverrides = 0;
KX_Upgradeable_Object* KX_Upgradeable_Object::s_pxFirstObject = nullptr;

namespace {

// Linear search of the used rows for an exact match; there is no fallback to the rows for every
// player, so GetUpgradeLevelFromStaticData asks twice. The pointer leads into the static table.
const UpgradeFeatureData* FindRow(uint32_t objectType, uint32_t feature, uint32_t playerGuid) {
    for (uint32_t index = 0; index < KX_Upgradeable_Object::s_uNumFeatureOverrides; ++index) {
        const UpgradeFeatureData& row = KX_Upgradeable_Object::s_axFeatureOverrides[index];
        if (row.m_uObjectType == objectType && row.m_uFeature == feature && row.m_uPlayerGUID == playerGuid) {
            return &row;
        }
    }
    return nullptr;
}

}  // namespace

void KX_Upgradeable_Object::Initialise() {
    for (UpgradeFeatureData& row : s_axFeatureOverrides) {
        row = UpgradeFeatureData{};
        // SetUpgradeLevelsFromStaticData scans all 99 rows, used or not. A zeroed row would look
        // like object type 0 with level 0, so unused rows get a type that stands for no object.
        row.m_uObjectType = kEmptyRow;
        row.m_uPlayerGUID = kEveryPlayer;
    }
    s_uNumFeatureOverrides = 0;
}

bool KX_Upgradeable_Object::AddFeatureOverrideToStaticData(const UpgradeFeatureData& row) {
    // A row for the same feature of the same player replaces the older one, so a later level is the one
    // that is found.
    if (const UpgradeFeatureData* const existing = FindRow(row.m_uObjectType, row.m_uFeature, row.m_uPlayerGUID)) {
        // The row found is const; its distance from the start of the table gives the index to
        // write through.
        s_axFeatureOverrides[existing - s_axFeatureOverrides] = row;
        return true;
    }
    // Tested after the replacement above, so a full table still accepts changes to rows it already
    // holds.
    if (s_uNumFeatureOverrides >= kMaxFeatureOverrides) {
        return false;
    }
    s_axFeatureOverrides[s_uNumFeatureOverrides++] = row;
    return true;
}

void KX_Upgradeable_Object::SetUpgradeLevel(uint32_t objectType, uint32_t level, uint32_t feature,
                                            uint32_t playerGuid) {
    for (KX_Upgradeable_Object* object = s_pxFirstObject; object != nullptr; object = object->m_pxNextObject) {
        if (object->m_uObjectType == objectType && (playerGuid == kEveryPlayer || object->m_uOwnerGUID == playerGuid)) {
            object->SetFeatureLevel(feature, level);
        }
    }
    UpgradeFeatureData row;
    row.m_uObjectType = objectType;
    row.m_uFeature = feature;
    row.m_uLevel = level;
    row.m_uPlayerGUID = playerGuid;
    // The row keeps the level as given; the clamp to kMaxLevel happens when an object takes it.
    AddFeatureOverrideToStaticData(row);
}

uint32_t KX_Upgradeable_Object::GetUpgradeLevelFromStaticData(uint32_t objectType, uint32_t feature,
                                                              uint32_t playerGuid) {
    // A player's own row wins over the shared one, even when its level is lower.
    if (playerGuid != kEveryPlayer) {
        if (const UpgradeFeatureData* const own = FindRow(objectType, feature, playerGuid)) {
            return own->m_uLevel;
        }
    }
    const UpgradeFeatureData* const shared = FindRow(objectType, feature, kEveryPlayer);
    return shared != nullptr ? shared->m_uLevel : 0;
}

KX_Upgradeable_Object::KX_Upgradeable_Object(uint32_t objectType, uint32_t ownerGuid, uint32_t featureCount)
    : m_uObjectType(objectType), m_uOwnerGUID(ownerGuid) {
    // The empty parentheses zero the levels. If the allocation fails the feature count becomes 0,
    // and the range checks then keep the null array from being touched.
    m_puLevels = new (std::nothrow) uint32_t[featureCount]();
    m_uNumFeatures = m_puLevels != nullptr ? featureCount : 0u;
    SetUpgradeLevelsFromStaticData();
    m_pxNextObject = s_pxFirstObject;
    if (s_pxFirstObject != nullptr) {
        s_pxFirstObject->m_pxPreviousObject = this;
    }
    s_pxFirstObject = this;
}

KX_Upgradeable_Object::~KX_Upgradeable_Object() {
    // An object without a predecessor is the head, so the head moves on to the next object.
    if (m_pxPreviousObject != nullptr) {
        m_pxPreviousObject->m_pxNextObject = m_pxNextObject;
    } else if (s_pxFirstObject == this) {
        s_pxFirstObject = m_pxNextObject;
    }
    if (m_pxNextObject != nullptr) {
        m_pxNextObject->m_pxPreviousObject = m_pxPreviousObject;
    }
    delete[] m_puLevels;
}

uint32_t KX_Upgradeable_Object::GetUpgradeLevel(uint32_t feature) const {
    return feature < m_uNumFeatures ? m_puLevels[feature] : 0u;
}

void KX_Upgradeable_Object::SetFeatureLevel(uint32_t feature, uint32_t level) {
    // Rows come from level data and upgrades: a feature the object lacks must not write past its levels.
    if (feature >= m_uNumFeatures) {
        return;
    }
    m_puLevels[feature] = level < kMaxLevel ? level : kMaxLevel;
}

void KX_Upgradeable_Object::SetUpgradeLevelsFromStaticData() {
    // Shared rows go first so that the owner's rows overwrite them: level 1 for everyone and level
    // 3 for the owner leaves 3.
    for (const uint32_t player : {kEveryPlayer, m_uOwnerGUID}) {
        for (const UpgradeFeatureData& row : s_axFeatureOverrides) {
            if (row.m_uObjectType == m_uObjectType && row.m_uPlayerGUID == player) {
                SetFeatureLevel(row.m_uFeature, row.m_uLevel);
            }
        }
    }
}

void KX_Upgradeable_Object::ResetUpgradeLevels() {
    for (uint32_t feature = 0; feature < m_uNumFeatures; ++feature) {
        m_puLevels[feature] = 0;
    }
}

// Four 32-bit header words, then one word per feature: 5 features take 16 + 20 = 36 bytes.
uint32_t KX_Upgradeable_Object::GetChunkBufferSize() const { return kSaveHeaderSize + 4 * m_uNumFeatures; }

bool KX_Upgradeable_Object::FillInChunkBuffer(Tavik_DataWriter& writer) const {
    writer << kSaveVersion << m_uObjectType << m_uNumFeatures << m_uOwnerGUID;
    for (uint32_t feature = 0; feature < m_uNumFeatures; ++feature) {
        writer << m_puLevels[feature];
    }
    return !writer.IsInError();
}

bool KX_Upgradeable_Object::InitialiseFromChunkBuffer(Tavik_DataReader& reader) {
    uint32_t version = 0;
    reader >> version;
    if (reader.IsInError() || version != kSaveVersion) {
        return false;
    }
    uint32_t objectType = 0;
    uint32_t storedFeatures = 0;
    uint32_t owner = 0;
    reader >> objectType >> storedFeatures >> owner;
    // Dividing the bytes left avoids the overflow that multiplying a huge stored count could
    // cause. With 12 bytes left, 3 levels pass and 4 are refused.
    if (reader.IsInError() || storedFeatures > reader.BytesLeft() / 4) {
        reader.SetError();
        return false;
    }
    // The levels are all there (checked above): the object changes only from here on.
    m_uObjectType = objectType;
    m_uOwnerGUID = owner;
    for (uint32_t feature = 0; feature < storedFeatures; ++feature) {
        uint32_t level = 0;
        reader >> level;
        // Each stored word is read even when the object lacks the feature, so the reader ends
        // exactly behind the block.
        SetFeatureLevel(feature, level);
    }
    return true;
}
