#include "game/weapons/KX_Weapon_Dodeza.h"

#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_Player_Dazidi.h"
#include "game/weapons/KX_WeaponID.h"

const float KX_Weapon_Dodeza::s_afZoomLevels[kNumZoomLevels] = {1.0f, 3.0f, 5.0f, 7.0f, 9.0f};
const float KX_Weapon_Dodeza::s_afGyroDurations[kNumGyroLevels] = {0.0f, 4.0f, 6.0f, 6.0f, 6.0f};
const float KX_Weapon_Dodeza::s_afRange[2] = {80.0f, 400.0f};
const float KX_Weapon_Dodeza::s_afRateOfFire[2] = {0.125f, 2.0f};
const float KX_Weapon_Dodeza::s_fReloadTime = 2.25f;
const float KX_Weapon_Dodeza::s_afMaxRecoil[2] = {0.035f, 0.0f};
const float KX_Weapon_Dodeza::s_afRecoilIncreasePerRound[2] = {0.008f, 0.0f};
const KX_DamageBlock KX_Weapon_Dodeza::s_axDamage[2] = {KX_DamageBlock(8.0f, 0.0f, 0.0f, 0.0f, 0.0f),
                                                        KX_DamageBlock(60.0f, 0.0f, 0.0f, 0.0f, 0.0f)};

KX_Weapon_Dodeza::KX_Weapon_Dodeza(uint32_t ownerGuid, uint32_t mode)
    : KX_Weapon(ownerGuid, KX_WEAPON_DODEZA),
      KX_Upgradeable_Object(UPGRADEABLE_DODEZA, ownerGuid, kNumUpgradeFeatures),
      m_uMode(mode & 1u) {}

uint32_t KX_Weapon_Dodeza::GetChunkBufferSize() const {
    return KX_Weapon::GetChunkBufferSize() + KX_Upgradeable_Object::GetChunkBufferSize();
}

bool KX_Weapon_Dodeza::FillInChunkBuffer(Tavik_DataWriter& writer) const {
    return KX_Weapon::FillInChunkBuffer(writer) && KX_Upgradeable_Object::FillInChunkBuffer(writer);
}

bool KX_Weapon_Dodeza::InitialiseFromChunkBuffer(uint32_t version, Tavik_DataReader& reader) {
    return KX_Weapon::InitialiseFromChunkBuffer(version, reader) && KX_Upgradeable_Object::InitialiseFromChunkBuffer(reader);
}

KX_Weapon_Dodeza::~KX_Weapon_Dodeza() { DestroyWeapon(m_pxUnderslung); }

uint32_t KX_Weapon_Dodeza::GetType() const {
    return m_uMode == MODE_SNIPER ? KX_WEAPON_DODEZA_SNIPER : KX_WEAPON_DODEZA;
}

uint32_t KX_Weapon_Dodeza::GetAmmoInInventory() const {
    const KX_ClientActor_Player* const owner = KX_ClientActor_Player::GetPlayerByGUID(m_uOwnerGuid);
    const KX_Player_Dazidi* const inventory = owner != nullptr ? owner->GetInventory() : nullptr;
    if (inventory == nullptr) {
        return kNoInventoryAmmo;
    }
    return inventory->GetNumInInventory(m_uMode == MODE_SNIPER ? KX_Player_Dazidi::INV_SNIPER_AMMO
                                                               : KX_Player_Dazidi::INV_DODEZA_AMMO);
}

uint32_t KX_Weapon_Dodeza::GetClipSize() const { return GetClipSize(m_uMode, m_uOwnerGuid); }

uint32_t KX_Weapon_Dodeza::GetClipSize(uint32_t mode, uint32_t ownerGuid) {
    const KX_ClientActor_Player* const owner = KX_ClientActor_Player::GetPlayerByGUID(ownerGuid);
    const KX_Player_Dazidi* const inventory = owner != nullptr ? owner->GetInventory() : nullptr;
    if (mode == MODE_SNIPER) {
        return inventory != nullptr ? inventory->m_uSniperClipSize : kDefaultSniperClipSize;
    }
    return inventory != nullptr ? inventory->m_uDodezaClipSize : kDefaultClipSize;
}

void KX_Weapon_Dodeza::AttachUnderslungWeapon(uint32_t weaponId) {
    DestroyWeapon(m_pxUnderslung);
    m_pxUnderslung = CreateClientWeapon(weaponId, m_uOwnerGuid);
}
