/*
 * Sets up the underslung shotgun's model, sounds and animations, scales its blast with the upgrade
 * level, and saves that level with the weapon. Pellet count and damage block are both worked out
 * from feature 0 on demand, so nothing is cached that an upgrade could leave stale. Saving and
 * loading walk the same three parts in the same order.
 */
#include "game/weapons/KX_Weapon_UnderslungShotgun.h"

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "game/actors/KX_ClientEntity_Actor.h"
#include "game/player/KX_ClientActor_Tolvo.h"

const KX_DamageBlock KX_Weapon_UnderslungShotgun::s_xLowDamageBlock(27.0f, 0.0f, 0.0f, 0.0f, 0.0f);
const KX_DamageBlock KX_Weapon_UnderslungShotgun::s_xHighDamageBlock(40.0f, 0.0f, 0.0f, 0.0f, 0.0f);
const KX_Weapon::StateSoundData KX_Weapon_UnderslungShotgun::s_axShotgunWeaponSounds[kNumStates] = {
    {0, false, 1.0f, 0.0f, 0}, {1317, false, 1.0f, 0.01f, 1}, {0, false, 1.0f, 0.0f, 0},
    {1312, false, 1.0f, 0.0f, 1}, {0, false, 1.0f, 0.0f, 0}, {0, false, 1.0f, 0.0f, 0},
    {0, false, 1.0f, 0.0f, 0}, {0, false, 1.0f, 0.0f, 0}, {0, false, 1.0f, 0.0f, 0}};
const uint32_t KX_Weapon_UnderslungShotgun::s_auShotgunWeaponAnims[kNumStates] = {
    0xC6878C6Du, 0xC6878C6Du, 0xC6878C6Du, 0xC6878C6Du, 0xC6878C6Du,
    0xC6878C6Du, 0xC6878C6Du, 0xC6878C6Du, 0xC6878C6Du};
const uint32_t KX_Weapon_UnderslungShotgun::s_auShotgunTolvoAnims[kNumStates] = {0, 13, 2, 0, 0, 0, 0, 0, 0};

namespace {

// Shared by the pellet count and the damage block so that both step up at the same level.
constexpr uint32_t kHeavyBlastLevel = 2;

}  // namespace

KX_Weapon_UnderslungShotgun::KX_Weapon_UnderslungShotgun(uint32_t ownerGuid, KX_Weapon_Dodeza* parent)
    : KX_Weapon(ownerGuid, KX_WEAPON_SHOTGUN),
      KX_Weapon_Shotgun(ownerGuid),
      KX_Weapon_Underslung(parent),
      KX_Upgradeable_Object(kUpgradeObjectType, ownerGuid, 1) {
    m_uAttachmentID = kUnderslungAttachmentID;
    m_puWeaponAnims = s_auShotgunWeaponAnims;
    m_pxSoundTable = s_axShotgunWeaponSounds;
    if (dynamic_cast<const KX_ClientActor_Tolvo*>(KX_ClientEntity_Actor::s_xList.FindObject(ownerGuid)) != nullptr) {
        m_puOwnerAnims = s_auShotgunTolvoAnims;
    }
}

uint32_t KX_Weapon_UnderslungShotgun::GetNumPelletsInBlast() const {
    // With every pellet landing, the blast goes from 6 x 27 = 162 to 9 x 40 = 360 at level 2.
    return GetUpgradeLevel(0) >= kHeavyBlastLevel ? 9u : 6u;
}

const KX_DamageBlock* KX_Weapon_UnderslungShotgun::GetDamage() const {
    return GetUpgradeLevel(0) >= kHeavyBlastLevel ? &s_xHighDamageBlock : &s_xLowDamageBlock;
}

uint32_t KX_Weapon_UnderslungShotgun::GetChunkBufferSize() const {
    // Must equal what FillInChunkBuffer writes: the weapon's part, 4 bytes of version, the upgrade
    // part.
    return KX_Weapon::GetChunkBufferSize() + 4 + KX_Upgradeable_Object::GetChunkBufferSize();
}

bool KX_Weapon_UnderslungShotgun::FillInChunkBuffer(Tavik_DataWriter& writer) const {
    if (!KX_Weapon::FillInChunkBuffer(writer)) {
        return false;
    }
    writer << kSaveVersion;
    // The stream operator's result is not tested, so a failed version write shows up only in the
    // writer's error state, checked here before the levels follow.
    return !writer.IsInError() && KX_Upgradeable_Object::FillInChunkBuffer(writer);
}

bool KX_Weapon_UnderslungShotgun::InitialiseFromChunkBuffer(uint32_t version, Tavik_DataReader& reader) {
    if (!KX_Weapon::InitialiseFromChunkBuffer(version, reader)) {
        return false;
    }
    uint32_t ownVersion = 0;
    reader >> ownVersion;
    // A short read is caught here, before the upgrade part takes its words from a reader already
    // in error.
    if (reader.IsInError()) {
        return false;
    }
    return KX_Upgradeable_Object::InitialiseFromChunkBuffer(reader);
}
