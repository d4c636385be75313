#include "game/weapons/KX_Weapon_Dodeza.h"

#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_Player_Dazidi.h"
#include "game/weapons/KX_WeaponID.h"

const float KX_Weapon_Dodeza::s_afZoomLevels[kNumZoomLevels] = {1.0f, 3.0f, 5.0f, 7.0f, 9.0f};
const float KX_Weapon_Dodeza::s_afGyroDurations[kNumGyroLevels] = {0.0f, 4.0f, 6.0f, 6.0f, 6.0f};

KX_Weapon_Dodeza::KX_Weapon_Dodeza(uint32_t ownerGuid, uint32_t mode)
    : KX_Weapon(ownerGuid, KX_WEAPON_DODEZA), m_uMode(mode & 1u) {}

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
