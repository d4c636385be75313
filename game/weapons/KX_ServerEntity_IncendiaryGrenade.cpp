/*
 * Supplies the fire grenade's radius and damage by upgrade level and passes its save record to the
 * grenade base's upgradeable helpers, handing itself over as the upgrades.
 */
#include "game/weapons/KX_ServerEntity_IncendiaryGrenade.h"

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"

const KX_DamageBlock KX_ServerEntity_IncendiaryGrenade::s_xLowDamage(0.0f, 0.0f, 20.0f, 0.0f, 0.0f);
const KX_DamageBlock KX_ServerEntity_IncendiaryGrenade::s_xHighDamage(0.0f, 0.0f, 30.0f, 0.0f, 0.0f);

namespace {
constexpr uint32_t kHighLevel = 2;
}

// The first two are virtual bases, which the most derived class must initialise; the grenade
// base's own arguments for them are ignored here.
KX_ServerEntity_IncendiaryGrenade::KX_ServerEntity_IncendiaryGrenade(uint32_t ownerGuid, uint32_t guid)
    : Tavik_Entity_Server(guid),
      Tavik_ServerEntity_PhysicalObject(-1),
      KX_ServerEntity_Grenade(kModelHash, guid, kClassification),
      KX_Upgradeable_Object(kUpgradeType, ownerGuid, 1) {}

float KX_ServerEntity_IncendiaryGrenade::GetBlastRadius() const {
    // Read at the moment of asking, so levels restored from a save after construction still count.
    return GetUpgradeLevel(0) >= kHighLevel ? 7.0f : 5.0f;
}

KX_DamageBlock KX_ServerEntity_IncendiaryGrenade::GetDamage() const {
    return GetUpgradeLevel(0) >= kHighLevel ? s_xHighDamage : s_xLowDamage;
}

uint32_t KX_ServerEntity_IncendiaryGrenade::GetChunkBufferSize() { return UpgradeableChunkBufferSize(*this); }

bool KX_ServerEntity_IncendiaryGrenade::FillInChunkBuffer(Tavik_DataWriter& writer) { return FillInUpgradeableChunkBuffer(writer, *this); }

bool KX_ServerEntity_IncendiaryGrenade::InitialiseFromChunkBuffer(Tavik_DataReader& reader) {
    return InitialiseUpgradeableFromChunkBuffer(reader, *this);
}
