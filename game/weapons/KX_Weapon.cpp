#include "game/weapons/KX_Weapon.h"

#include <new>

#include "engine/core/Tavik_Timers.h"
#include "game/entities/KX_ClientEntity_PhysicalObject.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_Player_Dazidi.h"
#include "game/weapons/KX_WeaponID.h"
#include "game/weapons/KX_Weapon_Dodeza.h"

Tavik_Hashed_List<KX_ClientEntity_HittableObject> KX_Weapon::s_xAutoAimTargetList(32);

namespace {

bool IsRifle(uint32_t weaponId) { return weaponId == KX_WEAPON_DODEZA || weaponId == KX_WEAPON_DODEZA_SNIPER; }

void CountDown(float& timer) {
    if (timer > 0.0f) {
        timer -= Tavik_Timers::s_fGameTime;
        if (timer < 0.0f) {
            timer = 0.0f;
        }
    }
}

}  // namespace

KX_Weapon* KX_Weapon::CreateClientWeapon(uint32_t weaponId, uint32_t ownerGuid) {
    if (weaponId == KX_WEAPON_NONE || !IsValidWeaponId(weaponId)) {
        return nullptr;
    }
    if (IsRifle(weaponId)) {
        return new (std::nothrow) KX_Weapon_Dodeza(ownerGuid, weaponId == KX_WEAPON_DODEZA_SNIPER ? 1u : 0u);
    }
    return new (std::nothrow) KX_Weapon(ownerGuid, weaponId);
}

void KX_Weapon::DestroyWeapon(KX_Weapon* weapon) { delete weapon; }

bool KX_Weapon::IsDifferentWeapon(uint32_t type, uint32_t weaponId) {
    if (IsRifle(type) && IsRifle(weaponId)) {
        return false;
    }
    return type != weaponId;
}

void KX_Weapon::AddToTargetList(KX_ClientEntity_HittableObject* target) {
    if (target == nullptr) {
        return;
    }
    // Static props come and go from the list as their state changes; one node per object, so a
    // removal takes it off for good.
    for (Tavik_Hashed_List_ConstIt<KX_ClientEntity_HittableObject> it(s_xAutoAimTargetList); !it.Done(); it.Next()) {
        if (it.GetCurrent() == target) {
            return;
        }
    }
    s_xAutoAimTargetList.AddToList(target);
}

void KX_Weapon::RemoveFromTargetList(KX_ClientEntity_HittableObject* target) { s_xAutoAimTargetList.Remove(target); }

void KX_Weapon::Update() {
    CountDown(m_fDisableTimer);
    CountDown(m_fDisableFiringTimer);
}

void KX_Weapon::Reset() {
    m_uState = STATE_IDLE;
    m_fDisableTimer = 0.0f;
    m_fDisableFiringTimer = 0.0f;
}

int32_t KX_Weapon::GetInventoryItemForWeapon(uint32_t type) {
    switch (type) {
        case KX_WEAPON_DODEZA:
            return KX_Player_Dazidi::INV_DODEZA_AMMO;
        case KX_WEAPON_DODEZA_SNIPER:
            return KX_Player_Dazidi::INV_SNIPER_AMMO;
        case KX_WEAPON_SHOTGUN:
            return KX_Player_Dazidi::INV_SHOTGUN_AMMO;
        default:
            return -1;
    }
}

uint32_t KX_Weapon::GetAmmoInInventory() const {
    const int32_t item = GetInventoryItemForWeapon(GetType());
    if (item < 0) {
        return kNoInventoryAmmo;
    }
    const KX_ClientActor_Player* const owner = KX_ClientActor_Player::GetPlayerByGUID(m_uOwnerGuid);
    const KX_Player_Dazidi* const inventory = owner != nullptr ? owner->GetInventory() : nullptr;
    if (inventory == nullptr) {
        return kNoInventoryAmmo;
    }
    return inventory->GetNumInInventory(static_cast<uint32_t>(item));
}

uint32_t KX_Weapon::GetClipSize() const {
    return GetType() == KX_WEAPON_SHOTGUN ? KX_Player_Dazidi::kShotgunClipSize : 0u;
}
