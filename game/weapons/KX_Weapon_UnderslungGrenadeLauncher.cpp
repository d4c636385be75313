/*
 * Gives the underslung grenade launcher its sounds, its Tolvo animations, its upgrade-dependent
 * damage and bomblets, and its save block. Damage and bomblet count both follow the level of
 * feature 0, read afresh at each call, so an upgrade needs no refresh here. The three save methods
 * share one layout and have to change together.
 */
#include "game/weapons/KX_Weapon_UnderslungGrenadeLauncher.h"

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "game/player/KX_ClientActor_Tolvo.h"

const KX_DamageBlock KX_Weapon_UnderslungGrenadeLauncher::s_xLowDamage(0.0f, 50.0f, 0.0f, 0.0f, 0.0f);
const KX_DamageBlock KX_Weapon_UnderslungGrenadeLauncher::s_xHighDamage(0.0f, 60.0f, 0.0f, 0.0f, 0.0f);

const KX_Weapon::StateSoundData KX_Weapon_UnderslungGrenadeLauncher::s_axGrenadeLauncherWeaponSounds[9] = {
    {0, false, 1.0f, 0.0f, 1},    {1373, false, 1.0f, 0.01f, 1}, {0, false, 1.0f, 0.0f, 1},
    {1312, false, 1.0f, 0.0f, 1}, {0, false, 1.0f, 0.0f, 1},     {0, false, 1.0f, 0.0f, 1},
    {0, false, 1.0f, 0.0f, 1},    {0, false, 1.0f, 0.0f, 1},     {0, false, 1.0f, 0.0f, 1},
};

const uint32_t KX_Weapon_UnderslungGrenadeLauncher::s_auGrenadeLauncherTolvoAnims[9] = {0, 0, 13, 2, 0, 0, 0, 0, 0};

KX_Weapon_UnderslungGrenadeLauncher::KX_Weapon_UnderslungGrenadeLauncher(uint32_t ownerGuid, KX_Weapon_Dodeza* parent)
    : KX_Weapon(ownerGuid, KX_WEAPON_GRENADE_LAUNCHER),
      KX_Weapon_GrenadeLauncher(ownerGuid),
      KX_Weapon_Underslung(parent),
      KX_Upgradeable_Object(kUpgradeType, ownerGuid, 1) {
    m_pxSoundTable = s_axGrenadeLauncherWeaponSounds;
    // With no such owner in the client list, or one that is not a Tolvo, the launcher's own owner
    // animations are kept.
    if (dynamic_cast<const KX_ClientActor_Tolvo*>(KX_ClientEntity_Actor::s_xList.FindObject(ownerGuid)) != nullptr) {
        m_puOwnerAnims = s_auGrenadeLauncherTolvoAnims;
    }
}

const KX_DamageBlock* KX_Weapon_UnderslungGrenadeLauncher::GetDamage() const {
    // Level 1 picks the block of 50; level 2 and anything above it pick the block of 60.
    return GetUpgradeLevel(0) >= kHighLevel ? &s_xHighDamage : &s_xLowDamage;
}

uint32_t KX_Weapon_UnderslungGrenadeLauncher::GetNumBomblets() const {
    return GetUpgradeLevel(0) >= kHighLevel ? kHighBomblets : kLowBomblets;
}

uint32_t KX_Weapon_UnderslungGrenadeLauncher::GetChunkBufferSize() const {
    // The 4 is the size of the version word written between the two base parts.
    return KX_Weapon::GetChunkBufferSize() + 4 + KX_Upgradeable_Object::GetChunkBufferSize();
}

bool KX_Weapon_UnderslungGrenadeLauncher::FillInChunkBuffer(Tavik_DataWriter& writer) const {
    // The chain stops at the first failed write, so the later parts are not written after it.
    return KX_Weapon::FillInChunkBuffer(writer) && writer.WriteU32(kSaveVersion) &&
           KX_Upgradeable_Object::FillInChunkBuffer(writer);
}

bool KX_Weapon_UnderslungGrenadeLauncher::InitialiseFromChunkBuffer(uint32_t version, Tavik_DataReader& reader) {
    uint32_t ownVersion = 0;
    // The version word has to be consumed even though its value is not used, or the upgrade levels
    // would be read 4 bytes too early.
    return KX_Weapon::InitialiseFromChunkBuffer(version, reader) && reader.ReadU32(ownVersion) &&
           KX_Upgradeable_Object::InitialiseFromChunkBuffer(reader);
}
