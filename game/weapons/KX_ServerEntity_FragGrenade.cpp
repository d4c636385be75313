/*
 * Picks the grenade's blast from its thrower and its upgrade level at the moment it is asked.
 * Saving and loading go through the shared upgradeable helpers, which are handed this object so
 * that the upgrade state can travel with the entity's record.
 */
#include "game/weapons/KX_ServerEntity_FragGrenade.h"

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "game/core/KX_PlayerProfile.h"
#include "game/core/KX_Settings.h"

const KX_DamageBlock KX_ServerEntity_FragGrenade::s_xNPCDamage_NormalDifficulty(5.0f, 50.0f, 0.0f, 0.0f, 0.0f);
const KX_DamageBlock KX_ServerEntity_FragGrenade::s_xNPCDamage_HardDifficulty(5.0f, 75.0f, 0.0f, 0.0f, 0.0f);
const KX_DamageBlock KX_ServerEntity_FragGrenade::s_xLowPlayerDamage(5.0f, 125.0f, 0.0f, 0.0f, 0.0f);
const KX_DamageBlock KX_ServerEntity_FragGrenade::s_xHighPlayerDamage(5.0f, 150.0f, 0.0f, 0.0f, 0.0f);

namespace {
// Radius and player damage step up together: level 1 gives 6 and 125, level 2 gives 8 and 150.
constexpr uint32_t kHighLevel = 2;
}

KX_ServerEntity_FragGrenade::KX_ServerEntity_FragGrenade(uint32_t ownerGuid, uint32_t guid)
    : Tavik_Entity_Server(guid),
      Tavik_ServerEntity_PhysicalObject(-1),
      KX_ServerEntity_Grenade(kModelHash, guid, kClassification),
      KX_Upgradeable_Object(kUpgradeType, ownerGuid, 1) {}

float KX_ServerEntity_FragGrenade::GetBlastRadius() const { return GetUpgradeLevel(0) >= kHighLevel ? 8.0f : 6.0f; }

KX_DamageBlock KX_ServerEntity_FragGrenade::GetDamage() const {
    // The upgrade level changes the damage only for a live player, while the radius above follows
    // it for any thrower.
    if (IsLivePlayer(GetFirerGuid())) {
        return GetUpgradeLevel(0) >= kHighLevel ? s_xHighPlayerDamage : s_xLowPlayerDamage;
    }
    const KX_PlayerProfile* const profile = KX_Settings::GetPlayerProfile(0);
    // Difficulty level 0 gives the 50 block; any other level, or a missing profile, gives the 75
    // one.
    return profile != nullptr && profile->GetDifficultyLevel() == 0 ? s_xNPCDamage_NormalDifficulty
                                                                    : s_xNPCDamage_HardDifficulty;
}

uint32_t KX_ServerEntity_FragGrenade::GetChunkBufferSize() { return UpgradeableChunkBufferSize(*this); }

bool KX_ServerEntity_FragGrenade::FillInChunkBuffer(Tavik_DataWriter& writer) { return FillInUpgradeableChunkBuffer(writer, *this); }

bool KX_ServerEntity_FragGrenade::InitialiseFromChunkBuffer(Tavik_DataReader& reader) {
    return InitialiseUpgradeableFromChunkBuffer(reader, *this);
}
